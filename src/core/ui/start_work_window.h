#pragma once

#include <QWidget>
#include <functional>

#include "core/start_work.h"

class QLabel;
class QProgressBar;

namespace cz {

// "正在优化数据库…": a small window in the middle of the screen with the text and a progress bar,
// shown by its presenter once the start's database work has run a second.
class StartWorkWindow : public QWidget {
 public:
  explicit StartWorkWindow(StartWorkPresenter& presenter);
  // Asks the presenter and shows, updates or hides the window.
  void tick(std::chrono::milliseconds elapsed);

 private:
  StartWorkPresenter& m_presenter;
  QLabel* m_label;
  QProgressBar* m_bar;
};

// Runs `work` on a worker thread while the event loop goes on, showing the window when it takes
// over a second; returns when the work has ended.
void runWithStartWorkWindow(const std::function<void(WorkProgress&)>& work);

}  // namespace cz
