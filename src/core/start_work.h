#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace cz {

class Database;

// How far work on a worker thread has come: written by the worker, read by the UI thread.
class WorkProgress {
 public:
  // `done` of `total` steps are done.
  void set(int done, int total) {
    m_total = total;
    m_done = done;
  }
  void finish() { m_finished = true; }
  bool finished() const { return m_finished; }
  // 0 to 100; 0 before the first step is known.
  int percent() const;

 private:
  std::atomic<int> m_done{0};
  std::atomic<int> m_total{0};
  std::atomic<bool> m_finished{false};
};

// The small window "正在优化数据库…" of a start whose database work (the indexes an old file
// lacks) takes a while: shown once the work has run a second without finishing, with its
// progress; nothing shows for quick work. The window asks tick() on a timer.
class StartWorkPresenter {
 public:
  static constexpr std::chrono::milliseconds kShowAfter{1000};
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 90;
  static const char* text() { return "正在优化数据库…"; }

  explicit StartWorkPresenter(const WorkProgress& progress) : m_progress(progress) {}

  // The work has run for `elapsed`: whether the window should be visible now.
  bool tick(std::chrono::milliseconds elapsed);
  bool visible() const { return m_visible; }
  int percent() const { return m_progress.percent(); }
  bool finished() const { return m_progress.finished(); }

 private:
  const WorkProgress& m_progress;
  bool m_visible = false;
};

// The start's database work: the indexes and the till's own tables (ensureIndexes), with its
// progress.
void runStartWork(Database& db, WorkProgress& progress);

}  // namespace cz
