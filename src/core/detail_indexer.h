#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace cz {

class Database;

// Keeps the order details' search index (detail_index.h) up to date off the UI thread: a run
// indexes the orders of 销售 and 进货 above what is indexed, in small batches on a connection of
// its own, so a checkout waits at most one batch for the write lock. The first run on an old
// big file indexes every order (minutes); later runs only the orders stored since. The search
// stays exact all along: what is not indexed yet is read as before.
class DetailIndexer {
 public:
  // Opens the shop's database on the given connection; false when it cannot.
  using Opener = std::function<bool(Database&)>;
  // True while the indexer should not write (a backup copy is being made); asked between
  // batches, on the worker thread.
  using Hold = std::function<bool()>;

  explicit DetailIndexer(Opener open, Hold hold = {}, int ordersPerBatch = 1000);
  // Stops a run after its current batch and waits for it.
  ~DetailIndexer();
  DetailIndexer(const DetailIndexer&) = delete;
  DetailIndexer& operator=(const DetailIndexer&) = delete;

  // Stops a run after its current batch, waits for it and closes its connection; no run starts
  // after. For an exit that skips the destructors.
  void stop();
  // Starts a run, or asks for one more after the running one.
  void start();
  // Waits until no run is running or asked for (tests, tools).
  void waitIdle();
  // Runs finished so far, and whether the last one indexed everything it found.
  int runs() const { return m_runs.load(); }
  bool lastRunComplete() const { return m_complete.load(); }

 private:
  void work();
  bool runOnce();

  Opener m_open;
  Hold m_hold;
  int m_ordersPerBatch;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_wanted = false;
  bool m_running = false;
  bool m_stop = false;
  std::atomic<int> m_runs{0};
  std::atomic<bool> m_complete{false};
  std::thread m_thread;
};

}  // namespace cz
