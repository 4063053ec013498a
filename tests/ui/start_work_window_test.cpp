/*
 * Tests the start-work window, which shares a WorkProgress with its presenter. It stays hidden at
 * a 900 ms tick, shows its title, label and progress bar at a 1200 ms tick, and hides after the
 * progress is finished. A second test runs slow work through runWithStartWorkWindow while a
 * UI-thread timer fires, showing that the event loop keeps running and that the window appears and
 * then goes.
 */
#include "core/ui/start_work_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <thread>

namespace cz {
namespace {

using namespace std::chrono_literals;

TEST(StartWorkWindowTest, ShowsTheTextAndProgressAfterASecond) {
  WorkProgress progress;
  StartWorkPresenter presenter(progress);
  StartWorkWindow window(presenter);
  progress.set(4, 8);
  window.tick(900ms);
  EXPECT_FALSE(window.isVisible());
  window.tick(1200ms);
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "正在优化数据库…");
  ASSERT_NE(window.findChild<QLabel*>(), nullptr);
  EXPECT_EQ(window.findChild<QLabel*>()->text(), "正在优化数据库…");
  // 4 of 8, set above, shows as 50 percent.
  EXPECT_EQ(window.findChild<QProgressBar*>()->value(), 50);
  progress.finish();
  window.tick(1300ms);
  EXPECT_FALSE(window.isVisible());
}

TEST(StartWorkWindowTest, TheEventLoopRunsWhileTheWorkDoes) {
  // A timer of the UI thread fires while slow work runs, and the window is up meanwhile.
  std::atomic<int> fired{0};
  std::atomic<bool> windowSeen{false};
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++fired;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == "正在优化数据库…") windowSeen = true;
  });
  timer.start(20);
  runWithStartWorkWindow([](WorkProgress& p) {
    // 14 steps of 100 ms make about 1.4 s of work, so a free-running 20 ms timer fires far more
    // than the 20 times the test requires.
    for (int i = 0; i <= 13; ++i) {
      p.set(i, 13);
      std::this_thread::sleep_for(100ms);
    }
  });
  timer.stop();
  EXPECT_GT(fired.load(), 20);
  EXPECT_TRUE(windowSeen.load());
  // Gone once the work ended.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->windowTitle() == "正在优化数据库…");
}

}  // namespace
}  // namespace cz
