/*
 * Tests the sales report. readSalesReport sums the orders of an inclusive day range into per-day,
 * goods, clerk and hour sums. reportTable and reportChart turn those sums into pages, and
 * writeReportFile and csvText export them. The window's presenter and the export command drive the
 * same read. Most tests use SalesReportTest, which logs in, fixes the clock and stores the shared
 * report fixture. Expected figures come from that fixture, from readShiftFigures, or from a
 * separate walk over the stored orders.
 */
#include "reports/sales_report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/shift_report.h"
#include "history/order_list.h"
#include "reports/export_command.h"
#include "reports/report_export.h"
#include "reports/report_tables.h"
#include "reports/sales_report_presenter.h"
#include "storage/database.h"
#include "support/report_fixture.h"
#include "support/test_app.h"
#include "util/json_document.h"
#include "util/numbers.h"
#include "util/timestamp.h"

namespace cz {
namespace {

using test::TempDir;
using test::TestApp;

// The first and last day of the fixture's three-day range.
const ReportDay kFirst{2026, 12, 1};
const ReportDay kLast{2026, 12, 3};

std::string readFile(const std::filesystem::path& path) {
  // Read in binary so the leading byte-order mark stays in the text for the checks.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class SalesReportTest : public ::testing::Test {
 protected:
  SalesReportTest() : app(dir.path()) {
    test::startAndLogIn(app);
    // The clock is fixed at the range's last day, which the window reads as today.
    app.clock.set({2026, 12, 3, 18, 0, 0});
    test::storeReportFixture(app.db);
  }

  // A read that does not finish as Done fails the test but still returns the report, so the test
  // goes on.
  SalesReport read(const ReportDay& first = kFirst, const ReportDay& last = kLast) {
    SalesReport report;
    EXPECT_EQ(readSalesReport(app.db, first, last, report), ReportResult::Done)
        << app.db.lastError();
    return report;
  }

  TempDir dir;
  TestApp app;
};

TEST_F(SalesReportTest, DaysSumTheRangeFromItsFirstToItsLastSecond) {
  const ReportTable days = reportTable(read(), ReportPage::Days, true);
  const std::vector<std::string> headers = {"日期",     "订单数",   "总应收",   "总实收",
                                            "优惠金额", "退货金额", "现金支付", "微信支付",
                                            "支付宝支付", "其他支付"};
  EXPECT_EQ(days.headers, headers);
  // The discount is due minus received, e.g. 25.5 - 23.5 = 2; the totals add the days: 25.5 + 30.3
  // + 12.2 = 68 due and 66 received.
  const std::vector<std::vector<std::string>> rows = {
      {"2026-12-01", "2", "25.5", "23.5", "2", "-10", "18", "5.5", "0", "0"},
      {"2026-12-02", "1", "30.3", "30.3", "0", "0", "0", "0", "30.3", "0"},
      {"2026-12-03", "1", "12.2", "12.2", "0", "0", "0", "0", "0", "12.2"},
      {"合计", "4", "68", "66", "2", "-10", "18", "5.5", "30.3", "12.2"},
  };
  EXPECT_EQ(days.rows, rows);
}

TEST_F(SalesReportTest, EveryDayAndTheWholeRangeAgreeWithTheShiftFiguresToTheCent) {
  const SalesReport report = read();
  const auto shift = [this](const ReportDay& a, const ReportDay& b) {
    ShiftFigures figures;
    // Each day runs from its 00:00:00 to its 23:59:59, the same span the report gives a day.
    EXPECT_TRUE(readShiftFigures(app.db, timestampText({a.year, a.month, a.day, 0, 0, 0}),
                                 timestampText({b.year, b.month, b.day, 23, 59, 59}), figures));
    return figures;
  };
  const auto same = [](const SalesSums& sums, const ShiftFigures& f) {
    EXPECT_EQ(sums.orders, f.orders);
    // The report's sums pass through tidyMoney before they are compared with the shift figures.
    EXPECT_EQ(tidyMoney(sums.due), f.due);
    EXPECT_EQ(tidyMoney(sums.received), f.received);
    EXPECT_EQ(tidyMoney(sums.discount()), f.discount);
    EXPECT_EQ(tidyMoney(sums.returnAmount), f.returnAmount);
    // The four payment kinds are compared position by position.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tidyMoney(sums.byPayment[i]), f.byPayment[i]);
  };
  for (int day = 0; day < 3; ++day) {
    const ReportDay d{2026, 12, 1 + day};
    same(report.days[static_cast<std::size_t>(day)], shift(d, d));
  }
  same(report.total, shift(kFirst, kLast));
}

TEST_F(SalesReportTest, GoodsCountReturnsAgainstTheirSalesAndTheMarginNeedsTheRight) {
  const SalesReport report = read();
  // Goods are listed by received, largest first; the margin is received less cost, and the totals
  // add up: 3 + 2 + 1 = 6, 30.3 + 27.7 + 8 = 66, 9.3 + 7.7 + 2 = 19.
  const std::vector<std::vector<std::string>> withMargin = {
      {"", "散装糖", "3", "30.3", "9.3"},
      {"6902", "面包", "2", "27.7", "7.7"},
      {"6901", "矿泉水", "1", "8", "2"},
      {"合计", "", "6", "66", "19"},
  };
  const ReportTable goods = reportTable(report, ReportPage::Goods, true);
  EXPECT_EQ(goods.headers, (std::vector<std::string>{"条码", "商品名称", "数量", "实收", "毛利"}));
  EXPECT_EQ(goods.rows, withMargin);

  // Without the right, the margin column is dropped from every row, not just from the headers.
  const ReportTable plain = reportTable(report, ReportPage::Goods, false);
  EXPECT_EQ(plain.headers, (std::vector<std::string>{"条码", "商品名称", "数量", "实收"}));
  for (const auto& row : plain.rows) EXPECT_EQ(row.size(), 4u);

  // The chart's labels follow the table's order.
  const ReportChart top = reportChart(report, ReportPage::Goods);
  EXPECT_EQ(top.labels, (std::vector<std::string>{"散装糖", "面包", "矿泉水"}));
}

// Thousands of goods in orders of hundreds of lines (so the goods table grows in the middle of
// an order), goods renamed within an order, goods without a barcode and a details text in
// another form, over twelve days (read ahead out of order): every goods' sums and the range's
// sums are exactly, to the last bit, those of a plain walk through the orders in time order.
TEST(SalesReportGoods, ManyGoodsAndDaysSumAsAPlainWalkThroughTheOrders) {
  TempDir dir;
  TestApp app(dir.path());
  test::startAndLogIn(app);
  for (int order = 0; order < 12; ++order) {
    std::vector<test::FixtureLine> lines;
    for (int i = 0; i < 400; ++i) {
      const int goods = (order * 389 + i * 7) % 3000;
      const std::string price = std::to_string(goods % 97) + "." + std::to_string(i % 10);
      // Every 50th line appends 新 to the name, renaming the goods within one order; goods with
      // goods % 10 == 3 get no barcode, so they are keyed by name; the fifth field is the price
      // negated on lines where i % 9 == 4.
      lines.push_back({"商品" + std::to_string(goods) + (i % 50 == 0 ? "新" : ""),
                       goods % 10 == 3 ? "" : "69" + std::to_string(10000 + goods),
                       std::to_string(1 + i % 3), price, i % 9 == 4 ? "-" + price : price,
                       "0.3"});
    }
    // E.g. order 7 gives "2.7" received and "2.71" due.
    const std::string amount = std::to_string(order % 5) + "." + std::to_string(order % 10);
    // Order n falls on day n + 1 at 09:n, and the clerk alternates between the two accounts.
    test::storeSale(app.db, {2026, 12, 1 + order, 9, order, 0}, order % 2 ? "admin" : "小王",
                    "现金支付", amount + "1", amount, lines);
  }
  // Spaces after the colons: read by the document rather than in place.
  ASSERT_TRUE(app.db.execute(
      "insert into 销售(订单号,日期,订单详情,总应收,总实收,积分,付款方式,制单人) values('SXj',?,?,"
      "'1','1','0','现金支付','admin')",
      {timestampText({2026, 12, 2, 10, 0, 0}),
       R"({"详情页": [{"商品名称": "商品7改", "条码": "6910007", "数量": "2", "实收": "4.5", )"
       R"("总价": "4.5", "进货价": "1"}]})"}));

  // Keys start with "b" plus the barcode or "n" plus the name, so a barcode and a name with the
  // same text never collide.
  std::map<std::string, GoodsSums> expected;
  SalesSums total;
  RecordSet rows(app.db);
  // Ordering by 日期 gives the plain time-order walk whose sums the report must match exactly.
  ASSERT_TRUE(rows.open("select 订单详情,总应收,总实收,积分,付款方式 from 销售 order by 日期"));
  while (rows.next()) {
    // Fields are counted from 1: field(1) is 订单详情, so field(2) to field(5) are due, received,
    // points and payment.
    total.addOrder(rows.field(2), rows.field(3), rows.field(4), rows.field(5));
    forEachSaleLine(rows.field(1), [&expected, &total](const SaleLine& line) {
      total.addLine(line);
      GoodsSums& goods = expected[(line.barcode.empty() ? "n" : "b") +
                                  std::string(line.barcode.empty() ? line.name : line.barcode)];
      goods.barcode = line.barcode;
      // The last name seen wins, so renamed goods are expected under their latest name.
      goods.name = line.name;
      // A return counts as a negative quantity whatever sign its stored quantity has.
      const double quantity = line.isReturn() ? -std::abs(line.quantity) : line.quantity;
      goods.quantity += quantity;
      goods.received += line.received;
      // The cost uses the signed quantity, so a return lowers the cost.
      goods.cost += line.costPrice * quantity;
    });
  }
  SalesReport report;
  ASSERT_EQ(readSalesReport(app.db, {2026, 12, 1}, {2026, 12, 12}, report), ReportResult::Done);
  ASSERT_EQ(report.goods.size(), expected.size());
  ASSERT_GT(report.goods.size(), 2500u);
  for (const GoodsSums& goods : report.goods) {
    const auto found = expected.find((goods.barcode.empty() ? "n" : "b") +
                                     (goods.barcode.empty() ? goods.name : goods.barcode));
    ASSERT_NE(found, expected.end()) << goods.name;
    EXPECT_EQ(goods.name, found->second.name);
    // Exact double equality holds only if the report adds the same values in the same order as
    // this walk.
    EXPECT_EQ(goods.quantity, found->second.quantity) << goods.name;
    EXPECT_EQ(goods.received, found->second.received) << goods.name;
    EXPECT_EQ(goods.cost, found->second.cost) << goods.name;
  }
  // The twelve generated orders plus the one inserted by hand.
  EXPECT_EQ(report.total.orders, 13);
  EXPECT_EQ(report.total.saleLines, total.saleLines);
  EXPECT_EQ(report.total.returnLines, total.returnLines);
  // 12 * 400 generated lines plus the hand-written order's one line.
  EXPECT_EQ(report.total.saleLines + report.total.returnLines, 12 * 400 + 1);
  EXPECT_EQ(report.total.due, total.due);
  EXPECT_EQ(report.total.received, total.received);
  EXPECT_EQ(report.total.byPayment[0], total.byPayment[0]);
  EXPECT_EQ(report.total.saleAmount, total.saleAmount);
  EXPECT_EQ(report.total.returnAmount, total.returnAmount);
}

TEST_F(SalesReportTest, CashiersAndHours) {
  const SalesReport report = read();
  const ReportTable clerks = reportTable(report, ReportPage::Clerks, false);
  ASSERT_EQ(clerks.rows.size(), 3u);
  EXPECT_EQ(clerks.rows[0][0], "admin");
  EXPECT_EQ(clerks.rows[0][1], "2");
  EXPECT_EQ(clerks.rows[0][3], "30.2");
  EXPECT_EQ(clerks.rows[1][0], "小王");
  EXPECT_EQ(clerks.rows[1][3], "35.8");
  const ReportChart pie = reportChart(report, ReportPage::Clerks);
  EXPECT_TRUE(pie.pie);
  // The pie shows the range's received by payment kind.
  EXPECT_EQ(pie.values, (std::vector<double>{18, 5.5, 30.3, 12.2}));

  const ReportTable hours = reportTable(report, ReportPage::Hours, false);
  // One row per hour plus the 合计 row.
  ASSERT_EQ(hours.rows.size(), 25u);
  // Each hour row gives the hour's span, its order count and its received; an hour without orders
  // shows 0 and 0.
  EXPECT_EQ(hours.rows[0], (std::vector<std::string>{"00:00-00:59", "1", "18"}));
  EXPECT_EQ(hours.rows[10], (std::vector<std::string>{"10:00-10:59", "1", "5.5"}));
  EXPECT_EQ(hours.rows[14], (std::vector<std::string>{"14:00-14:59", "1", "30.3"}));
  EXPECT_EQ(hours.rows[23], (std::vector<std::string>{"23:00-23:59", "1", "12.2"}));
  EXPECT_EQ(hours.rows[12], (std::vector<std::string>{"12:00-12:59", "0", "0"}));
  EXPECT_EQ(hours.rows[24], (std::vector<std::string>{"合计", "4", "66"}));
}

TEST(ReportPeriods, WeekStartsOnMondayAndLastMonthCrossesTheYear) {
  struct Case {
    ReportPeriod period;
    ReportDay today, first, last;
  } cases[] = {
      {ReportPeriod::Today, {2026, 12, 3}, {2026, 12, 3}, {2026, 12, 3}},
      // 2026-12-03 is a Thursday; 2026-12-06 a Sunday.
      {ReportPeriod::ThisWeek, {2026, 12, 3}, {2026, 11, 30}, {2026, 12, 6}},
      {ReportPeriod::ThisWeek, {2026, 12, 6}, {2026, 11, 30}, {2026, 12, 6}},
      {ReportPeriod::ThisWeek, {2026, 11, 30}, {2026, 11, 30}, {2026, 12, 6}},
      {ReportPeriod::ThisMonth, {2028, 2, 10}, {2028, 2, 1}, {2028, 2, 29}},
      {ReportPeriod::LastMonth, {2027, 1, 15}, {2026, 12, 1}, {2026, 12, 31}},
  };
  for (const Case& c : cases) {
    // Weeks run Monday to Sunday, a month's last day follows leap years, and last month seen from
    // January is December of the year before.
    const auto [first, last] = periodDays(c.period, c.today);
    EXPECT_EQ(first, c.first) << dayText(c.today);
    EXPECT_EQ(last, c.last) << dayText(c.today);
  }
  // Day texts must be valid calendar days with zero-padded fields.
  EXPECT_FALSE(parseDayText("2026-02-30"));
  EXPECT_FALSE(parseDayText("2026-2-3"));
  EXPECT_EQ(parseDayText("2028-02-29"), (ReportDay{2028, 2, 29}));
}

TEST(ReportExport, CsvAndXlsxReadBackAsTheTables) {
  TempDir dir;
  // The last field is textColumns: that many leading columns are written as text, the rest as
  // numbers.
  ReportTable days{"按日", {"日期", "总实收"}, {{"2026-12-01", "12.5"}, {"合计", "-3"}}, 1};
  ReportTable goods{"按商品",
                    {"条码", "商品名称", "数量"},
                    {{"6901", "水,\"大\"瓶", "2"}, {"", "糖<&>", "0.25"}, {"合计", "", "2.25"}},
                    2};
  const std::vector<ReportTable> tables = {days, goods};

  std::string error;
  const std::string csv = (dir.path() / "统计.csv").string();
  ASSERT_TRUE(writeReportFile(csv, tables, error)) << error;
  const std::string text = readFile(csv);
  // The CSV starts with the UTF-8 byte-order mark.
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  // Tables follow one another, each with its headers first and an empty row between them; commas
  // and quotes inside cells read back unchanged.
  const std::vector<std::vector<std::string>> csvRows = {
      {"日期", "总实收"},         {"2026-12-01", "12.5"}, {"合计", "-3"}, {},
      {"条码", "商品名称", "数量"}, {"6901", "水,\"大\"瓶", "2"}, {"", "糖<&>", "0.25"},
      {"合计", "", "2.25"}};
  EXPECT_EQ(test::parseCsv(text.substr(3)), csvRows);

  // The extension is matched without regard to case.
  const std::string xlsx = (dir.path() / "统计.XLSX").string();
  ASSERT_TRUE(writeReportFile(xlsx, tables, error)) << error;
  for (int sheet = 1; sheet <= 2; ++sheet) {
    const ReportTable& table = tables[static_cast<std::size_t>(sheet - 1)];
    std::vector<std::vector<std::string>> expected = {table.headers};
    for (const auto& row : table.rows) expected.push_back(row);
    const auto read = test::readXlsxSheet(xlsx, sheet);
    ASSERT_EQ(read.size(), expected.size()) << sheet;
    for (std::size_t r = 0; r < read.size(); ++r) {
      for (std::size_t c = 0; c < expected[r].size(); ++c) {
        const std::string cell = c < read[r].size() ? read[r][c] : "";
        // Numeric cells are compared as numbers, since the sheet stores them as numbers; headers
        // and text columns are compared as text.
        if (r > 0 && static_cast<int>(c) >= table.textColumns) {
          EXPECT_DOUBLE_EQ(readNumber(cell), readNumber(expected[r][c])) << r << "," << c;
        } else {
          EXPECT_EQ(cell, expected[r][c]) << r << "," << c;
        }
      }
    }
  }

  // An unknown extension is refused, and a missing folder fails for both formats.
  EXPECT_FALSE(writeReportFile((dir.path() / "统计.txt").string(), tables, error));
  EXPECT_FALSE(writeReportFile((dir.path() / "没有的文件夹" / "a.csv").string(), tables, error));
  EXPECT_FALSE(writeReportFile((dir.path() / "没有的文件夹" / "a.xlsx").string(), tables, error));
}

TEST(ReportExport, CsvCellsASpreadsheetWouldRunAsFormulasStayTexts) {
  ReportTable goods{"按商品",
                    {"条码", "商品名称", "数量"},
                    {{"=1+1", "@SUM(A1)", "-3"}, {"+86", "-糖", "+2.5"}, {"\t=1", "a=b", "-0.25"}},
                    2};
  // A leading quote is added to cells starting with =, @, a tab, or a sign followed by something
  // that is not a number; signed numbers such as -3, +2.5 and +86 stay as they are, and an = that
  // is not first is left alone.
  const std::vector<std::vector<std::string>> expected = {
      {"条码", "商品名称", "数量"},
      {"'=1+1", "'@SUM(A1)", "-3"},
      {"+86", "'-糖", "+2.5"},
      {"'\t=1", "a=b", "-0.25"}};
  // substr(3) skips the byte-order mark.
  EXPECT_EQ(test::parseCsv(csvText({goods}).substr(3)), expected);
}

// Answers the save dialog with a fixed path.
class SavingDialogs : public test::ScriptedDialogs {
 public:
  // Ignores the dialog's arguments and returns whatever path the test has set.
  std::optional<std::string> saveFileName(const std::string&, const std::string&,
                                          const std::vector<std::string>&) override {
    return path;
  }
  std::optional<std::string> path;
};

TEST_F(SalesReportTest, WindowReadsOnAWorkerShowsMarginOnlyWithTheRightAndExports) {
  for (const bool right : {true, false}) {
    // The right is set before the presenter is created.
    app.session.permissions.flags[static_cast<std::size_t>(Permission::ViewCostPrice)] = right;
    SavingDialogs dialogs;
    SalesReportPresenter presenter(app.context, dialogs);
    presenter.created();
    // created starts a read on a worker at once; waitUntil polls until busy clears.
    EXPECT_TRUE(presenter.state().busy);
    ASSERT_TRUE(app.waitUntil([&] { return !presenter.state().busy; }));
    EXPECT_EQ(presenter.report().total.orders, 1);  // today, 2026-12-03

    // Choosing the custom period and setting the dates does nothing until query is clicked.
    presenter.periodChosen(static_cast<int>(ReportPeriod::Custom));
    presenter.datesChanged(kFirst, kLast);
    presenter.queryClicked();
    ASSERT_TRUE(app.waitUntil([&] { return !presenter.state().busy; }));
    EXPECT_EQ(presenter.state().status, "2026-12-01 至 2026-12-03：共 4 单");
    presenter.pageChosen(static_cast<int>(ReportPage::Goods));
    EXPECT_EQ(presenter.table().headers.back(), right ? "毛利" : "实收");

    dialogs.path = (dir.path() / (right ? "a.csv" : "b.csv")).string();
    presenter.exportClicked();
    const auto rows = test::parseCsv(readFile(*dialogs.path).substr(3));
    // Headers, three goods and the 合计 row.
    ASSERT_EQ(rows.size(), 5u);
    // Five columns with the margin, four without it.
    EXPECT_EQ(rows[0].size(), right ? 5u : 4u);
  }
}

TEST_F(SalesReportTest, CancelDropsTheReadAndAnEndBeforeTheStartIsRefused) {
  SalesReportPresenter presenter(app.context, app.dialogs);
  presenter.datesChanged({2026, 1, 1}, {2026, 12, 31});
  presenter.queryClicked();
  // Cancel clears busy and sets the status at once, without waiting for the worker.
  presenter.cancelClicked();
  EXPECT_FALSE(presenter.state().busy);
  EXPECT_EQ(presenter.state().status, "已取消统计");
  // Waiting for the worker and draining the UI queue lets any late result arrive; it must be
  // dropped, so no report is held.
  presenter.waitForWorker();
  app.ui.drain();
  EXPECT_FALSE(presenter.state().hasReport);

  // An end before the start is refused with a message, and no read starts.
  presenter.datesChanged(kLast, kFirst);
  presenter.queryClicked();
  EXPECT_EQ(app.dialogs.messages(), (std::vector<std::string>{"结束日期不能早于开始日期"}));
  EXPECT_FALSE(presenter.state().busy);
}

TEST_F(SalesReportTest, AReadStopsWhenCancelledAndFailsWithTheDatabasesReason) {
  std::atomic<bool> cancelled{false};
  std::vector<double> shares;
  ReportProgress progress;
  progress.cancelled = &cancelled;
  // The read reports its share done after each day; cancelling on the third call stops it there.
  progress.progress = [&](double share) {
    shares.push_back(share);
    if (shares.size() == 3) cancelled.store(true);
  };
  SalesReport report;
  EXPECT_EQ(readSalesReport(app.db, {2026, 1, 1}, {2026, 12, 31}, report, progress),
            ReportResult::Cancelled);
  ASSERT_EQ(shares.size(), 3u);
  // Three days done out of the 365 in the range.
  EXPECT_DOUBLE_EQ(shares[2], 3.0 / 365);

  Database broken;
  // A folder that does not exist makes the open fail, and the read then reports Failed with the
  // database's reason.
  EXPECT_FALSE(broken.open((dir.path() / "没有的文件夹" / "data.db").string()));
  EXPECT_EQ(readSalesReport(broken, kFirst, kLast, report), ReportResult::Failed);
  EXPECT_FALSE(broken.lastError().empty());
}

TEST_F(SalesReportTest, ExportCommandWritesWhatTheOrdersSum) {
  // Sums taken straight from the stored orders.
  std::map<std::string, double> receivedByDay;
  std::map<std::string, double> quantityByGoods;
  for (const auto& row : app.rows("select 日期,总实收,订单详情 from 销售")) {
    const auto when = dateTimeFromTimestamp(row[0]);
    ASSERT_TRUE(when);
    const ReportDay day{when->year, when->month, when->day};
    // Only orders within the report's inclusive range are summed.
    if (dayNumber(day) < dayNumber(kFirst) || dayNumber(day) > dayNumber(kLast)) continue;
    receivedByDay[dayText(day)] += readNumber(row[1]);
    JsonDocument details;
    ASSERT_TRUE(details.parse(row[2]));
    for (int i = 0; i < details.arrayCount("详情页"); ++i) {
      const std::string line = "详情页[" + std::to_string(i) + "].";
      // A negative received marks a return, so that line's quantity is counted negative.
      const double sign = readNumber(details.getText(line + "实收")) < 0 ? -1 : 1;
      quantityByGoods[details.getText(line + "商品名称")] +=
          sign * readNumber(details.getText(line + "数量"));
    }
  }
  ASSERT_EQ(receivedByDay.size(), 3u);

  const auto check = [&](const std::vector<std::vector<std::string>>& dayRows,
                         const std::vector<std::vector<std::string>>& goodsRows) {
    ASSERT_EQ(dayRows.size(), 5u);  // header, three days, totals
    for (std::size_t r = 1; r + 1 < dayRows.size(); ++r) {
      // The exported received column equals the day's sum rounded by round1.
      EXPECT_EQ(readNumber(dayRows[r][3]), round1(receivedByDay.at(dayRows[r][0])))
          << dayRows[r][0];
    }
    ASSERT_EQ(goodsRows.size(), 5u);
    EXPECT_EQ(goodsRows[0].size(), 4u);  // no margin from a terminal
    for (std::size_t r = 1; r + 1 < goodsRows.size(); ++r) {
      EXPECT_EQ(readNumber(goodsRows[r][2]), quantityByGoods.at(goodsRows[r][1]))
          << goodsRows[r][1];
    }
  };

  std::ostringstream out;
  const std::string csv = (dir.path() / "sales.csv").string();
  // The arguments are the first day, the last day and the output file; 0 means success.
  ASSERT_EQ(runExportSalesCommand(dir.str(), {"2026-12-01", "2026-12-03", csv}, out), 0)
      << out.str();
  auto rows = test::parseCsv(readFile(csv).substr(3));
  ASSERT_EQ(rows.size(), 11u);  // 按日 (5), a blank line, 按商品 (5)
  EXPECT_TRUE(rows[5].empty());
  // The rows are split at the blank line into the 按日 and 按商品 tables.
  check({rows.begin(), rows.begin() + 5}, {rows.begin() + 6, rows.end()});

  const std::string xlsx = (dir.path() / "sales.xlsx").string();
  ASSERT_EQ(runExportSalesCommand(dir.str(), {"2026-12-01", "2026-12-03", xlsx}, out), 0)
      << out.str();
  // The XLSX file holds the same two tables as its first and second sheets.
  check(test::readXlsxSheet(xlsx, 1), test::readXlsxSheet(xlsx, 2));
}

TEST_F(SalesReportTest, TheSalesListsStatisticsButtonOpensTheWindow) {
  OrderListPresenter list(app.context, app.dialogs, OrderKind::Sale);
  app.windows.calls.clear();
  list.statisticsClicked();
  EXPECT_EQ(app.windows.calls, (std::vector<std::string>{"openSalesReport"}));
}

TEST(ExportSalesCommand, WrongArgumentsAreUsageAndAMissingShopFails) {
  TempDir dir;
  const std::string file = (dir.path() / "a.csv").string();
  struct Case {
    std::vector<std::string> arguments;
    int code;
  } cases[] = {
      {{"2026-12-01", "2026-12-03"}, 2},
      {{"2026-12-01", "2026/12/03", file}, 2},
      {{"2026-12-03", "2026-12-01", file}, 2},
      {{"2026-12-01", "2026-12-03", (dir.path() / "a.txt").string()}, 2},
      {{"2026-12-01", "2026-12-03", file}, 1},  // no data.db in the folder
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(runExportSalesCommand(dir.str(), c.arguments, out), c.code) << out.str();
    // Every failure writes a message to the output.
    EXPECT_FALSE(out.str().empty());
  }
  // No case leaves an output file behind.
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace cz
