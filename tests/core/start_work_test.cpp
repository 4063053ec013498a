/*
 * Tests the start-up work that builds lookup indexes and the till's and details index's tables
 * missing from older files, and the presenter that decides when its progress window shows. A
 * WorkProgress is shared between the two. The work, or here the test, sets done and total and
 * calls finish. StartWorkPresenter::tick reads it together with the elapsed time to decide
 * visibility and the percent shown.
 */
#include "core/start_work.h"

#include <gtest/gtest.h>

#include "storage/schema.h"
#include "support/test_app.h"

namespace cz {
namespace {

using namespace std::chrono_literals;

// The window shows only from one second on and while work is unfinished: at 999ms it stays hidden,
// at 1000ms it shows, and once finished it hides although the percent stays at 100.
TEST(StartWorkTest, TheWindowShowsOnlyWhileWorkRunsPastASecond) {
  WorkProgress progress;
  StartWorkPresenter presenter(progress);
  EXPECT_EQ(presenter.percent(), 0);
  struct Step {
    std::chrono::milliseconds elapsed;
    int done, total;
    bool finished, visible;
    int percent;
  };
  // The percent comes from done over total: 3 of 9 shows 33, 9 of 9 shows 100.
  const Step steps[] = {
      {0ms, 0, 9, false, false, 0},      {999ms, 3, 9, false, false, 33},
      {1000ms, 3, 9, false, true, 33},   {2500ms, 9, 9, false, true, 100},
      {2550ms, 9, 9, true, false, 100},
  };
  for (const Step& s : steps) {
    progress.set(s.done, s.total);
    if (s.finished) progress.finish();
    EXPECT_EQ(presenter.tick(s.elapsed), s.visible) << s.elapsed.count();
    EXPECT_EQ(presenter.visible(), s.visible);
    EXPECT_EQ(presenter.percent(), s.percent) << s.elapsed.count();
  }
  // Work that ends before a second never shows.
  WorkProgress quick;
  StartWorkPresenter quickPresenter(quick);
  // Finished before the first tick, so even at 5000ms nothing is shown, and the percent is 100
  // although no total was ever set.
  quick.finish();
  EXPECT_FALSE(quickPresenter.tick(5000ms));
  EXPECT_EQ(quickPresenter.percent(), 100);
  EXPECT_STREQ(StartWorkPresenter::text(), "正在优化数据库…");
}

TEST(StartWorkTest, BuildsWhatAnOldFileLacksAndCountsItsSteps) {
  test::TempDir dir;
  test::TestApp app(dir.path());
  test::startAndLogIn(app);
  // An old file: no lookup indexes, none of the till's or the details index's tables.
  for (const std::string& index : test::indexNames(app.db))
    ASSERT_TRUE(app.db.execute("drop index " + index));
  for (const char* table : {"挂单", "详情索引", "销售详情位置", "销售详情词"})
    ASSERT_TRUE(app.db.execute(std::string("drop table ") + table));

  std::vector<std::pair<int, int>> heard;
  ensureIndexes(app.db, [&](int done, int total) { heard.emplace_back(done, total); });
  ASSERT_GE(heard.size(), 3u);
  // The first report has nothing done, the last has done equal to its total, and done never goes
  // down in between.
  EXPECT_EQ(heard.front(), std::make_pair(0, heard.front().second));
  EXPECT_EQ(heard.back(), std::make_pair(heard.back().second, heard.back().second));
  for (size_t i = 1; i < heard.size(); ++i) EXPECT_GE(heard[i].first, heard[i - 1].first);

  // The indexes are dropped again so that runStartWork still has steps to count.
  for (const std::string& index : test::indexNames(app.db))
    ASSERT_TRUE(app.db.execute("drop index " + index));
  WorkProgress progress;
  runStartWork(app.db, progress);
  EXPECT_TRUE(progress.finished());
  EXPECT_EQ(progress.percent(), 100);
  // All eight lookup indexes are rebuilt, as are the dropped tables.
  EXPECT_EQ(test::indexNames(app.db).size(), 8u);
  for (const char* table : {"挂单", "详情索引", "销售详情位置", "销售详情词"})
    EXPECT_TRUE(app.db.hasTable(table)) << table;
}

}  // namespace
}  // namespace cz
