/*
 * Shows a small, centred dialog with a label and a 0–100 progress bar while database work runs on
 * a worker thread. runWithStartWorkWindow starts the thread, then runs a local event loop whose 50
 * ms timer passes the elapsed time to tick. tick asks the presenter whether the window should be
 * visible and what percent to show. The loop ends once the presenter reports the work finished,
 * and then the thread is joined.
 */
#include "core/ui/start_work_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

#include "util/ui/qt_text.h"

namespace cz {

StartWorkWindow::StartWorkWindow(StartWorkPresenter& presenter)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_presenter(presenter),
      m_label(new QLabel(qs(StartWorkPresenter::text()), this)),
      m_bar(new QProgressBar(this)) {
  setWindowTitle(qs(StartWorkPresenter::text()));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_label);
  layout->addWidget(m_bar);
  m_bar->setRange(0, 100);
  setFixedSize(StartWorkPresenter::kWidth, StartWorkPresenter::kHeight);
  // With no primary screen, the window keeps its default position.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void StartWorkWindow::tick(std::chrono::milliseconds elapsed) {
  const bool show = m_presenter.tick(elapsed);
  m_bar->setValue(m_presenter.percent());
  if (show && !isVisible()) {
    this->show();
    raise();
  } else if (!show && isVisible()) {
    hide();
  }
}

void runWithStartWorkWindow(const std::function<void(WorkProgress&)>& work) {
  WorkProgress progress;
  StartWorkPresenter presenter(progress);
  StartWorkWindow window(presenter);
  std::thread worker([&] {
    work(progress);
    // finish() follows the work so that presenter.finished() turns true and the timer handler
    // quits the loop.
    progress.finish();
  });
  const auto started = std::chrono::steady_clock::now();
  QEventLoop loop;
  QTimer timer;
  timer.setInterval(50);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    window.tick(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started));
    if (presenter.finished()) loop.quit();
  });
  timer.start();
  // Blocks the caller until the timer quits the loop, while window events keep being processed.
  loop.exec();
  worker.join();
}

}  // namespace cz
