// The receipt printer through the real windows, offscreen: a sale with 方式=ESCPOS puts its
// receipt (and the drawer pulse) on a loopback printer's port; Ctrl+P and F9 in the main window;
// the printing page's controls; 重打小票 in 销售详情.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "admin/ui/settings_window.h"
#include "admin/ui/switch_button.h"
#include "app/qt_windows.h"
#include "cashier/ui/main_window.h"
#include "core/app_context.h"
#include "core/operation_log.h"
#include "core/session.h"
#include "core/ui/login_window.h"
#include "history/ui/order_detail_window.h"
#include "printing/escpos.h"
#include "printing/print_spooler.h"
#include "printing/receipt.h"
#include "storage/database.h"
#include "support/fakes.h"
#include "support/loopback_printer.h"
#include "support/test_app.h"
#include "ui/real_windows.h"
#include "ui/window_probe.h"
#include "util/ini_file.h"
#include "util/list_model.h"
#include "util/ui/qt_ui_queue.h"

namespace cz {
namespace {

using Texts = std::vector<std::string>;
using test::LoopbackPrinter;

// The printer's paper status request, which precedes each receipt job below; a drawer pulse goes
// out without it.
const std::string kStatus(escpos::kPaperStatusRequest);

// Runs the event loop until the printer has `count` jobs.
bool waitForJobs(LoopbackPrinter& printer, size_t count) {
  QElapsedTimer timer;
  timer.start();
  while (printer.jobs().size() < count && timer.elapsed() < 5000) QTest::qWait(5);
  return printer.jobs().size() >= count;
}

// The program as main() builds it, with its print spooler.
struct SpoolingApp : test::RealApp {
  explicit SpoolingApp(const std::filesystem::path& dir) : RealApp(dir) {
    // Printing from the windows goes through this spooler, which is built over the app's UI queue.
    context.printSpooler = &spooler;
  }
  // The destructor body runs before the spooler member is destroyed, so the context never points
  // to a destroyed spooler.
  ~SpoolingApp() { context.printSpooler = nullptr; }
  PrintSpooler spooler{ui};
};

TEST(ReceiptPrinterUi, ASaleThroughTheWindowsPrintsOnTheNetworkPrinterAndOpensTheDrawer) {
  LoopbackPrinter printer;
  test::TempDir dir;
  // Printer settings are written before the app is built: network method, the loopback device and
  // the drawer enabled.
  IniFile settings((dir.path() / "配置.ini").string());
  ASSERT_TRUE(settings.write("打印机", "票头", "晨舟小店"));
  ASSERT_TRUE(settings.write("打印机", "方式", "ESCPOS"));
  ASSERT_TRUE(settings.write("打印机", "设备", printer.device()));
  ASSERT_TRUE(settings.write("打印机", "钱箱", "真"));

  SpoolingApp app(dir.path());
  auto* login = new LoginWindow(app.context);
  app.windows.setLoginWindow(login);
  login->created();
  login->show();
  // A stock row with barcode 6901 that the barcode entry below can find.
  ASSERT_TRUE(app.db.execute("insert into 库存 values('可乐','6901','瓶','',2,3.5,10,'0','真')"));

  test::BoxClicker clicker(10);
  auto* account = test::named<QLineEdit>(login, "编辑框账号");
  ASSERT_TRUE(account);
  QTest::keyClicks(account, "admin");
  // Clicking the login label logs in and opens the main window, which is then found among the
  // shown top-level windows.
  QTest::mouseClick(test::named<QLabel>(login, "标签登陆"), Qt::LeftButton);
  MainWindow* main = test::topLevel<MainWindow>();
  ASSERT_NE(main, nullptr);
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  auto* barcode = test::named<QLineEdit>(main, "编辑框条码");
  auto* cart = test::named<QWidget>(main, "高级表格");
  ASSERT_TRUE(barcode && cart);

  // F1 starts an order, the barcode and Return add the item, and F4 on the cart checks out.
  QTest::keyClick(main, Qt::Key_F1);
  QApplication::processEvents();  // hotkeys arrive from the event loop
  barcode->setFocus();
  QTest::keyClicks(barcode, "6901");
  QTest::keyClick(barcode, Qt::Key_Return);
  cart->setFocus();
  QTest::keyClick(cart, Qt::Key_F4);
  QApplication::processEvents();
  // The receipt and the drawer pulse make two jobs. On timeout, the number of boxes seen is
  // printed to show how far the sale got.
  ASSERT_TRUE(waitForJobs(printer, 2)) << clicker.seen.size();
  EXPECT_EQ(clicker.seen, (Texts{"确定提交订单吗？", "提交订单完毕"}));

  // The receipt of the stored order after the paper question, then the pulse as its own job.
  std::string error;
  // The expected bytes are rebuilt from the sale as stored under the session's last rowid, with
  // reprint off for the first print.
  const auto stored = readStoredSale(app.db, app.session.lastSaleRowid, error);
  ASSERT_TRUE(stored) << error;
  Receipt receipt = receiptFromStoredSale(*stored, app.session.settings);
  receipt.reprint = false;
  EXPECT_EQ(printer.jobs()[0], kStatus + escPosReceipt(receipt, 58, false));
  EXPECT_EQ(printer.jobs()[1], escPosDrawerPulse());

  // Ctrl+P prints it again, F9 opens the drawer with no sale: keys of the active main window.
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QTest::keyClick(main, Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(waitForJobs(printer, 3));
  // The same receipt with the reprint flag set is what Ctrl+P must send.
  receipt.reprint = true;
  EXPECT_EQ(printer.jobs()[2], kStatus + escPosReceipt(receipt, 58, false));
  QTest::keyClick(main, Qt::Key_F9);
  ASSERT_TRUE(waitForJobs(printer, 4));
  EXPECT_EQ(printer.jobs()[3], escPosDrawerPulse());
  // A short extra wait, so that a failure box shown late would already have been counted.
  QTest::qWait(50);
  EXPECT_EQ(clicker.seen.size(), 2u);  // every job went out: no failure to report
  // The last log line records the drawer opened with no sale, by user admin.
  EXPECT_EQ(app.logList.text(app.logList.itemCount() - 1, LogText), "[admin]无销售打开钱箱");
}

// Geometry within the tab control, where the page controls are placed.
QRect onTabs(QWidget& window, QWidget* control) {
  QWidget* tabs = window.findChild<QWidget*>("高级选择夹1");
  // Maps the control's origin into the tab widget's coordinates, so nesting depth inside the pages
  // doesn't change the numbers.
  return QRect(control->mapTo(tabs, QPoint(0, 0)), control->size());
}

// Runs the event loop and the TestApp's UI queue until `done` holds or five seconds pass.
template <typename Done>
bool runUntil(test::TestApp& app, Done done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) {
    app.ui.drain();
    QTest::qWait(5);
  }
  // done is checked once more after the loop, so a condition that became true during the last wait
  // still counts.
  return done();
}

TEST(ReceiptPrinterUi, PrintingPageHasTheReceiptPrinterControls) {
  LoopbackPrinter printer;
  test::TempDir dir;
  test::TestApp app(dir.path());
  test::startAndLogIn(app);
  SettingsWindow window(app.context);
  window.created();
  window.show();
  auto* method = test::named<QComboBox>(&window, "组合框方式");
  auto* paper = test::named<QComboBox>(&window, "组合框纸宽");
  auto* drawer = test::named<SwitchButton>(&window, "图形钱箱");
  auto* device = test::named<QLineEdit>(&window, "编辑框设备");
  auto* testPage = test::named<QPushButton>(&window, "超级测试页");
  auto* openDrawer = test::named<QPushButton>(&window, "超级钱箱");
  ASSERT_TRUE(method && paper && drawer && device && testPage && openDrawer);
  // Below the controls that were there, clear of 超级保存.
  for (QWidget* w :
       std::initializer_list<QWidget*>{method, paper, drawer, device, testPage, openDrawer}) {
    const QRect r = onTabs(window, w);
    EXPECT_GE(r.top(), 240) << w->objectName().toStdString();
    EXPECT_LE(r.right(), 531) << w->objectName().toStdString();
    EXPECT_LE(r.bottom(), 365) << w->objectName().toStdString();
    // No control may overlap this rectangle.
    EXPECT_FALSE(r.intersects(QRect(446, 329, 89, 38))) << w->objectName().toStdString();
  }
  saveShot(window, "settings_printing.png");
  EXPECT_EQ(method->currentText(), "系统");
  EXPECT_EQ(paper->currentText(), "58毫米");
  EXPECT_FALSE(drawer->isChecked());

  // Index 1 selects the network method and 80 mm paper, as the presenter checks below confirm.
  method->setCurrentIndex(1);
  paper->setCurrentIndex(1);
  QTest::keyClicks(device, QString::fromStdString(printer.device()));
  EXPECT_EQ(window.presenter().printMethod(), PrintMethod::EscPos);
  EXPECT_EQ(window.presenter().paperWidth(), 80);
  EXPECT_EQ(window.presenter().device(), printer.device());
  // Toggling the switch writes 钱箱 to the settings file at once, with no save button pressed.
  QTest::mouseClick(drawer, Qt::LeftButton);
  EXPECT_EQ(IniFile(app.session.settingsFilePath()).read("打印机", "钱箱"), "真");

  test::BoxClicker clicker(10);
  QTest::mouseClick(testPage, Qt::LeftButton);
  // The test page result arrives asynchronously, so the loop is run until the clicker has answered
  // a box.
  ASSERT_TRUE(runUntil(app, [&] { return !clicker.seen.empty(); }));
  EXPECT_EQ(clicker.seen, (Texts{"打印成功"}));
  ASSERT_TRUE(waitForJobs(printer, 1));
  // The test page contains a line of 48 digits followed by a newline.
  EXPECT_NE(printer.jobs()[0].find("123456789012345678901234567890123456789012345678\n"),
            std::string::npos);
  QTest::mouseClick(openDrawer, Qt::LeftButton);
  ASSERT_TRUE(waitForJobs(printer, 2));
  EXPECT_EQ(printer.jobs()[1], escPosDrawerPulse());
}

TEST(ReceiptPrinterUi, SaleDetailReprintsItsOrder) {
  const std::string kDetails =
      R"({"详情页":[{"商品名称":"可乐","条码":"6901","规格":"瓶","单价":"3.5","数量":"2",)"
      R"("总价":"7","折扣":"10","实收":"7","参与积分":"真","进货价":"2","剩余库存":"8",)"
      R"("最低折扣":"0","获得积分":"7"}]})";
  LoopbackPrinter printer;
  test::TempDir dir;
  test::TestApp app(dir.path());
  test::startAndLogIn(app);
  // Printer settings are set in the session directly instead of through a settings file.
  app.session.settings.printer.method = PrintMethod::EscPos;
  app.session.settings.printer.device = printer.device();
  // The order details are bound to the ? parameter, so the JSON quotes need no escaping in the
  // SQL.
  ASSERT_TRUE(app.db.execute(
      "insert into 销售(订单号,日期,客户,客户编号,订单详情,总应收,总实收,积分,付款方式,制单人) "
      "values('SX1','1634198805','-','',?,'7','7','0','现金支付','admin')",
      {kDetails}));
  const std::int64_t rowid = app.db.lastInsertRowId();

  // A purchase detail gets no reprint button.
  OrderDetailWindow purchase(OrderKind::Purchase, nullptr, &app.context);
  EXPECT_EQ(purchase.findChild<QPushButton*>("超级重打"), nullptr);
  OrderDetailWindow window(OrderKind::Sale, nullptr, &app.context);
  // The row's texts plus its rowid, which lets the reprint button read the stored sale back.
  window.fill(
      {"1", "SX1", "2021-10-14 16:06:45", "-", "", kDetails, "7", "7", "0", "现金支付", "admin"},
      rowid);
  window.show();
  auto* reprint = test::named<QPushButton>(&window, "超级重打");
  ASSERT_TRUE(reprint);
  EXPECT_EQ(reprint->text(), "重打小票");
  // The button lies fully inside the window, not clipped by its edge.
  EXPECT_TRUE(window.rect().contains(reprint->geometry()));
  saveShot(window, "sale_detail.png");
  QTest::mouseClick(reprint, Qt::LeftButton);
  ASSERT_TRUE(waitForJobs(printer, 1));
  std::string error;
  const auto stored = readStoredSale(app.db, rowid, error);
  ASSERT_TRUE(stored);
  // Expected bytes are built the same way as in the sale test, from the stored row, and preceded
  // by the status request.
  EXPECT_EQ(
      printer.jobs()[0],
      kStatus + escPosReceipt(receiptFromStoredSale(*stored, app.session.settings), 58, false));
  // A detail without the program's context (as before) has no button.
  OrderDetailWindow bare(OrderKind::Sale);
  EXPECT_EQ(bare.findChild<QPushButton*>("超级重打"), nullptr);
}

}  // namespace
}  // namespace cz
