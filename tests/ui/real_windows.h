#pragma once
// The program with its real windows, offscreen, for the tests that walk them as a user would: the
// process main() builds, a clicker answering what opens, and ways to find the windows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "app/qt_windows.h"
#include "core/app_context.h"
#include "core/operation_log.h"
#include "core/session.h"
#include "storage/database.h"
#include "support/fakes.h"
#include "support/test_app.h"
#include "ui/window_probe.h"
#include "util/list_model.h"
#include "util/ui/qt_ui_queue.h"

namespace cz::test {

// The process main() builds, on a temp directory and a fixed clock, with the real windows.
struct RealApp {
  explicit RealApp(const std::filesystem::path& dir)
      : context{db,      session, log,          clock,
                windows, ui,      dir.string(), (dir / "config-home" / "配置.ini").string()} {
    windows.setContext(&context);
  }
  // All rows of a query, each as the texts of its columns.
  std::vector<std::vector<std::string>> rows(const std::string& sql) { return queryRows(db, sql); }

  Database db;
  Session session;
  ListModel logList;
  FixedClock clock;
  OperationLog log{db, session, clock, logList};
  QtWindows windows{logList};
  QtUiQueue ui;
  AppContext context;
};

// Answers what opens as a user would: 是, else 确定, in a message box; `fileToChoose` typed into
// a file dialog. Keeps the texts it saw, in order.
class BoxClicker {
 public:
  explicit BoxClicker(int intervalMs = 20) {
    m_timer.setInterval(intervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* files = qobject_cast<QFileDialog*>(modal); files && files->isVisible()) {
        seen.push_back("file dialog in " + files->directory().absolutePath().toStdString());
        // Typed into the file name box, as a user picking the file does.
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(fileToChoose));
        QTest::keyClick(name, Qt::Key_Return);
        return;
      }
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box || !box->isVisible()) return;
      seen.push_back(box->text().toStdString());
      QAbstractButton* button = box->button(QMessageBox::Yes);
      if (!button) button = box->button(QMessageBox::Ok);
      ASSERT_NE(button, nullptr) << seen.back();
      button->click();
    });
    m_timer.start();
  }
  // Runs the event loop until `count` boxes were answered or `ms` passed.
  bool waitForBoxes(size_t count, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (seen.size() < count && timer.elapsed() < ms) QTest::qWait(5);
    return seen.size() >= count;
  }
  // Whether a text starting with `start` was seen.
  bool saw(const std::string& start) const {
    for (const std::string& text : seen) {
      if (text.rfind(start, 0) == 0) return true;
    }
    return false;
  }
  std::vector<std::string> seen;
  std::string fileToChoose;

 private:
  QTimer m_timer;
};

// A window's control by its object name; a missing one fails the test.
template <typename T>
T* named(QWidget* window, const char* name) {
  return child<T>(*window, name);
}

// The shown top-level window of type T, or null.
template <typename T>
T* topLevel() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<T*>(w); window && window->isVisible()) return window;
  }
  return nullptr;
}

}  // namespace cz::test
