#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/detail_indexer.h"
#include "history/order_list.h"
#include "storage/detail_index.h"
#include "support/test_app.h"
#include "util/numbers.h"

namespace cz {
namespace {

using test::TempDir;
using test::TestApp;

TEST(DetailWordsTest, CutsTheTextAndSortsTheWords) {
  const DetailWords words = detailWords(
      R"({"详情页":[{"商品名称":"可乐, 大","条码":"6901234567892","单价":"3.5","数量":"2"},)"
      R"({"商品名称":"A\"B","条码":"12","单价":"-1.5","数量":"2"}]})");
  // The member names are one word; a name is cut at its comma and at its escaped quote.
  EXPECT_EQ(words.kept, (std::vector<std::string>{" 大", "6901234567892", "A", "B",
                                                  "单价\"商品名称\"数量\"条码\"详情页", "可乐"}));
  EXPECT_EQ(words.numbers, (std::vector<std::string>{"-1.5", "12", "2", "3.5"}));
  EXPECT_EQ(detailWords("").kept.size() + detailWords("{}").numbers.size(), 0u);
  EXPECT_EQ(detailWords("plain 文本 7").kept, std::vector<std::string>{"plain 文本 7"});
}

TEST(DetailWordsTest, TextsTheIndexAnswers) {
  for (const char* text : {"可", "可乐", "6901", "O'Neil", "A B", "ML"})
    EXPECT_TRUE(detailIndexAnswers(text)) << text;
  for (const char* text : {"", "a\"b", "1,2", "x:y", "{", "]", "a\\b", "5%", "a_b", "a\tb"})
    EXPECT_FALSE(detailIndexAnswers(text)) << text;
}

// Orders of both kinds, with details as this program writes them and as others might.
class DetailSearchTest : public ::testing::Test {
 protected:
  DetailSearchTest() : app(dir.path()) {
    test::startAndLogIn(app);
    app.dialogs.calls.clear();
  }

  static std::string line(const std::string& name, const std::string& barcode,
                          const std::string& price = "3.5", const std::string& count = "1") {
    return R"({"商品名称":")" + name + R"(","条码":")" + barcode + R"(","规格":"500ml","类型":"售出","单价":")" +
           price + R"(","数量":")" + count + R"("})";
  }
  static std::string details(const std::vector<std::string>& lines) {
    std::string text = R"({"详情页":[)";
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "," : "") + lines[i];
    return text + "]}";
  }

  void add(const std::string& table, const std::string& number, const std::string& date,
           const std::string& detailText) {
    if (table == "销售") {
      ASSERT_TRUE(app.db.execute(
          "insert into 销售(订单号,日期,客户,客户编号,订单详情,总应收,总实收,积分,付款方式,制单人) "
          "values(?,?,'-','',?,'1','1','0','现金支付','admin')",
          {number, date, detailText}));
    } else {
      ASSERT_TRUE(app.db.execute(
          "insert into 进货(订单号,日期,供应商,电话,订单详情,应付,实付,付款方式,制单人) "
          "values(?,?,'供','1',?,'1','1','现金支付','admin')",
          {number, date, detailText}));
    }
  }

  void addShop(const std::string& table) {
    // Dates out of rowid order, two orders on one date: the page order is 日期 then rowid.
    add(table, "A1", "1600000005", details({line("可口可乐", "6901234567892"), line("雪碧", "6902")}));
    add(table, "A2", "1600000001", details({line("可比克薯片", "6911111111111", "12.5", "3")}));
    add(table, "A3", "1600000003", details({line("O'Neil 饼干", "1234567")}));
    add(table, "A4", "1600000003", details({line("Cola ML", "6901234500000", "6901")}));
    add(table, "A5", "1600000002", "{}");
    add(table, "A6", "1600000009", "可乐 两瓶, 手写的单子");  // not a document at all
    add(table, "A7", "1600000004",
        "{\"详情页\": [ {\"名称\": \"大米\\\"特级\\\"\", \"数量\": 2} ]}");  // spaced, escaped
    add(table, "A8", "1600000007", details({line("矿泉水", "6900000000001")}));
  }

  std::vector<std::string> matches(const std::string& table, const std::string& condition,
                                   const SqlParams& params) {
    std::vector<std::string> numbers;
    for (const auto& row : app.rows("select 订单号 from " + table + " where " + condition +
                                        " order by 日期, rowid",
                                    params))
      numbers.push_back(row[0]);
    return numbers;
  }
  std::vector<std::string> scan(const std::string& table, const std::string& text) {
    return matches(table, "订单详情 like ?", {"%" + text + "%"});
  }
  std::vector<std::string> indexed(const std::string& table, const std::string& text) {
    SqlParams params;
    const std::string condition = detailIndexCondition(table, text, params);
    return matches(table, condition, params);
  }
  // The same search put in page order, with or without a range: by the walk over the 日期 index
  // (from 0 matches on), or by fetching the rows.
  static constexpr std::size_t kWalk = 0, kFetch = 1000;
  std::vector<std::string> byDate(const std::string& table, const std::string& text,
                                  const std::optional<DateBounds>& range = std::nullopt,
                                  std::size_t walkFrom = kWalk) {
    const auto rowids = detailMatchesByDate(app.db, table, text, range, walkFrom);
    EXPECT_TRUE(rowids.has_value()) << app.db.lastError();
    std::vector<std::string> numbers;
    for (std::int64_t rowid : rowids.value_or(std::vector<std::int64_t>{}))
      numbers.push_back(
          app.rows("select 订单号 from " + table + " where rowid=?", {integerText(rowid)})[0][0]);
    return numbers;
  }
  void expectEveryTextAsTheScan(const std::string& table) {
    for (const std::string& text : texts) {
      EXPECT_EQ(indexed(table, text), scan(table, text)) << table << " " << text;
      if (app.db.onServer()) continue;  // the ordering of its own is for files
      EXPECT_EQ(byDate(table, text), scan(table, text)) << table << " " << text;
      EXPECT_EQ(byDate(table, text, std::nullopt, kFetch), scan(table, text)) << table << " " << text;
    }
  }

  void indexAll(const std::string& table, int perBatch = 2) {
    DetailWordCache cache;
    IndexStep step;
    while ((step = indexDetailBatch(app.db, table, perBatch, cache)) == IndexStep::More) {
    }
    ASSERT_EQ(step, IndexStep::Done) << app.db.lastError();
  }

  const std::vector<std::string> texts = {
      "可",  "乐",   "可乐",  "可口可乐", "6901", "690", "1234567", "O'Neil", "'",    "cola", "ML",
      "ml",  "500",  "售出",  "名称",     "品名", "详",  "1",       "3.5",    "12.5", "大米", "特级",
      "两瓶", "手写", "不存在", "雪碧",    " ",    "Neil 饼"};

  TempDir dir;
  TestApp app;
};

TEST_F(DetailSearchTest, EqualsTheScanForEveryTextOnBothLists) {
  for (const std::string table : {"销售", "进货"}) {
    addShop(table);
    expectEveryTextAsTheScan(table);  // nothing indexed yet: every order is read
    indexAll(table);
    EXPECT_TRUE(detailIndexProgress(app.db, table).complete());
    expectEveryTextAsTheScan(table);
    EXPECT_EQ(indexed(table, "可乐"), (std::vector<std::string>{"A1", "A6"}));
    // A range: its first second in, its end out.
    for (std::size_t walkFrom : {kWalk, kFetch}) {
      if (app.db.onServer()) break;
      EXPECT_EQ(byDate(table, "6", DateBounds{"1600000003", "1600000007"}, walkFrom),
                (std::vector<std::string>{"A3", "A4", "A1"}));
    }
  }
}

TEST_F(DetailSearchTest, AnswersFromTheIndexAndReadsOnlyTheNewerOrders) {
  addShop("销售");
  indexAll("销售");
  // Orders are never changed; one changed behind the index's back shows which texts it answers.
  ASSERT_TRUE(app.db.execute("update 销售 set 订单详情='{}' where 订单号='A8'"));
  EXPECT_EQ(indexed("销售", "矿泉"), std::vector<std::string>{"A8"});
  // A text found in a number is read from the details.
  ASSERT_TRUE(app.db.execute("update 销售 set 订单详情='{}' where 订单号='A2'"));
  EXPECT_EQ(indexed("销售", "12.5"), scan("销售", "12.5"));
  // Orders stored since the index ran are read from their details.
  add("销售", "B1", "1600000000", details({line("矿泉水", "1")}));
  EXPECT_EQ(indexed("销售", "矿泉"), (std::vector<std::string>{"B1", "A8"}));
}

TEST_F(DetailSearchTest, StaysExactWhenOrdersAreDeleted) {
  addShop("销售");
  indexAll("销售");
  const auto newest = [&] { return app.rows("select max(rowid) from 销售")[0][0]; };
  // The list deletes the newest order (the one the index ends at); the next order stored takes
  // its rowid on a file.
  {
    OrderListPresenter list(app.context, app.dialogs, OrderKind::Sale);
    list.search.details = "矿泉水";
    list.runSearch();
    ASSERT_EQ(list.grid().rowCount(), 2);
    list.grid().setCurrentCell(1, 1);
    app.dialogs.answer(true);
    list.deleteOrder();
    ASSERT_EQ(app.rows("select count(*) from 销售 where 订单号='A8'")[0][0], "0");
  }
  add("销售", "C1", "1600000008", details({line("矿泉水", "7")}));
  expectEveryTextAsTheScan("销售");
  indexAll("销售");
  EXPECT_EQ(indexed("销售", "矿泉水"), std::vector<std::string>{"C1"});

  // Another program deletes the newest order and stores one in its place: the index is not
  // trusted until it is made again.
  ASSERT_TRUE(app.db.execute("delete from 销售 where rowid=" + newest()));
  add("销售", "C2", "1600000008", details({line("纯净水", "8")}));
  add("销售", "C3", "1600000006", details({line("可乐", "9")}));
  expectEveryTextAsTheScan("销售");
  indexAll("销售");
  EXPECT_TRUE(detailIndexProgress(app.db, "销售").complete());
  expectEveryTextAsTheScan("销售");
  // Deleted in the middle by another program: simply gone from the results.
  ASSERT_TRUE(app.db.execute("delete from 销售 where 订单号='A1'"));
  EXPECT_EQ(indexed("销售", "可口"), std::vector<std::string>{});
}

TEST_F(DetailSearchTest, TheListSearchesThroughTheIndexAndTheIndexerCatchesUp) {
  addShop("销售");
  addShop("进货");
  DetailIndexer indexer([&](Database& own) { return test::openStore(own, dir.path()); }, {}, 3);
  app.context.detailIndexer = &indexer;
  indexer.start();
  indexer.waitIdle();
  EXPECT_TRUE(indexer.lastRunComplete());
  EXPECT_TRUE(detailIndexProgress(app.db, "销售").complete());
  EXPECT_TRUE(detailIndexProgress(app.db, "进货").complete());
  for (OrderKind kind : {OrderKind::Sale, OrderKind::Purchase}) {
    OrderListPresenter list(app.context, app.dialogs, kind);
    for (const char* text : {"可", "1", "\"特级\""}) {
      list.search.details = text;
      list.runSearch();
      const std::string table = kind == OrderKind::Sale ? "销售" : "进货";
      const std::string escaped = text[0] == '"' ? "\\\"特级\\\"" : text;
      std::vector<std::string> shown;
      for (int r = 1; r < list.grid().rowCount(); ++r) shown.push_back(list.grid().text(r, 1));
      EXPECT_EQ(shown, scan(table, escaped)) << text;
    }
  }
  // The search asked for another run, which finds the orders stored since.
  indexer.waitIdle();
  add("销售", "D1", "1600000010", details({line("酸奶", "5")}));
  indexer.start();
  indexer.waitIdle();
  EXPECT_TRUE(detailIndexProgress(app.db, "销售").complete());
  EXPECT_GE(indexer.runs(), 2);
  app.context.detailIndexer = nullptr;
}

TEST_F(DetailSearchTest, TheIndexerHoldsItsWritesWhileAsked) {
  addShop("销售");
  std::atomic<int> asked{0};
  DetailIndexer indexer([&](Database& own) { return test::openStore(own, dir.path()); },
                        [&] { return ++asked < 3; }, 100);
  indexer.start();
  indexer.waitIdle();
  EXPECT_GE(asked.load(), 3);
  EXPECT_TRUE(detailIndexProgress(app.db, "销售").complete());
}

}  // namespace
}  // namespace cz
