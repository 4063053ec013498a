// When and how backups run: the day's first start and the exit, backup now, the check, restore,
// the faults of a full, read-only or missing disk and the options of the settings file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cashier/sale_test_fixture.h"
#include "core/backup_command.h"
#include "core/backup_service.h"
#include "core/command_line.h"
#include "core/login.h"
#include "storage/backup.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "support/faulty_vfs.h"
#include "support/recording_backup_screen.h"
#include "support/backup_files.h"
#include "support/test_app.h"
#include "util/ini_file.h"

namespace cz::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One row of the settings table: the keys written to the 备份 section and the options
// readBackupOptions must derive from them.
struct OptionsCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> keys;
  std::string folder;  // relative to the program directory
  bool defaultFolder;
  int keep;
  bool automatic;
};

// Lets gtest print a failing case by its name instead of dumping the struct.
void PrintTo(const OptionsCase& c, std::ostream* os) {
  *os << c.name;
}

class BackupOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(BackupOptionsTest, ReadFromTheBackupSection) {
  const OptionsCase& c = GetParam();
  test::TempDir dir;
  const std::string settings = (dir.path() / "配置.ini").string();
  for (const auto& [key, value] : c.keys) ASSERT_TRUE(IniFile(settings).write("备份", key, value));
  const BackupOptions options = readBackupOptions(settings, (dir.path() / "data.db").string());
  // An absolute folder is compared as written, a relative one joined to the program directory; the
  // expected texts carry no trailing slash, so the read folder must drop the one in 副本/每日/ or 备份/.
  const fs::path expected = c.folder.front() == '/' ? fs::path(c.folder) : dir.path() / c.folder;
  EXPECT_EQ(options.folder, expected.lexically_normal().string());
  EXPECT_EQ(options.defaultFolder, c.defaultFolder);
  EXPECT_EQ(options.keep, c.keep);
  EXPECT_EQ(options.automatic, c.automatic);
}

// Keep 0 is raised to 1 while a negative or non-numeric keep falls back to 30; 备份/ still counts as
// the default folder; only 假 turns automatic backups off, 否 leaves them on.
INSTANTIATE_TEST_SUITE_P(
    Keys, BackupOptionsTest,
    testing::Values(
        OptionsCase{"NoSection", {}, "备份", true, 30, true},
        OptionsCase{"Relative", {{"目录", "副本/每日/"}}, "副本/每日", false, 30, true},
        OptionsCase{"Absolute", {{"目录", "/media/u盘/备份"}}, "/media/u盘/备份", false, 30, true},
        OptionsCase{"DefaultWritten", {{"目录", "备份/"}}, "备份", true, 30, true},
        OptionsCase{"Keep7", {{"保留", "7"}}, "备份", true, 7, true},
        OptionsCase{"KeepZero", {{"保留", "0"}}, "备份", true, 1, true},
        OptionsCase{"KeepNegative", {{"保留", "-3"}}, "备份", true, 30, true},
        OptionsCase{"KeepText", {{"保留", "很多"}}, "备份", true, 30, true},
        OptionsCase{"Off", {{"自动", "假"}}, "备份", true, 30, false},
        OptionsCase{"OnlyFalseTurnsOff", {{"自动", "否"}}, "备份", true, 30, true}),
    [](const testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

// ---- The program's backups: start, exit, 立即备份, 检查数据库
// ------------------------------------

class BackupServiceTest : public testing::Test {
 protected:
  // Backups is put into the context so the program's own code finds it; the background pacing of
  // {1000, 0ms} is the fast one, and tests that need a copy running for seconds lower the first
  // number and raise the pause.
  void SetUp() override {
    test::startAndLogIn(app);
    app.context.backups = &backups;
    backups.background = {1000, 0ms};
    // The calls made while logging in are cleared so the tests see only those caused by backups.
    app.dialogs.calls.clear();
  }
  fs::path folder() const { return dir.path() / "备份"; }
  std::string database() const { return (dir.path() / "data.db").string(); }
  // Error entries in the order stored; tests compare them with the texts shown, so each failure
  // must be logged with exactly the text the user saw.
  Names errors() {
    Names texts;
    for (const auto& row : app.rows("select 日志 from 日志 where 类型='6' order by rowid")) {
      texts.push_back(row.at(0));
    }
    return texts;
  }
  // Makes data.db big enough that a slow copy runs for a while.
  void addBulk(int rows) {
    // One transaction for all rows: each row carries 1000 bytes, so 3000 rows add about 3 MB to
    // data.db.
    ASSERT_TRUE(app.db.begin());
    const std::string filler(1000, 'y');
    for (int i = 0; i < rows; ++i) {
      ASSERT_TRUE(
          app.db.execute("insert into 日志(时间,类型,账号,日志) values('','0','',?)", {filler}));
    }
    ASSERT_TRUE(app.db.commit());
  }

  // Members are built in this order: dir before app, which opens its program in dir, and app
  // before the Backups and BackupClient that take its context.
  test::TempDir dir;
  test::TestApp app{dir.path()};
  test::RecordingBackupScreen screen;
  Backups backups{app.context, app.dialogs, screen};
  // A window's own dialogs and progress screen, apart from the program-wide ones given to Backups,
  // so a test can tell a box shown to the window that asked from one shown by the program.
  test::ScriptedDialogs windowDialogs;
  test::RecordingBackupScreen windowScreen;
  BackupClient client{app.context, windowDialogs, windowScreen};
};

TEST_F(BackupServiceTest, TheDaysFirstStartBacksUpOnceInTheBackground) {
  backups.atStart();
  settle(app, backups);
  EXPECT_EQ(namesIn(folder()), Names{"data-20261210-090503.db"});
  // A later start the same day finds today's copy; the next day's first start writes one.
  // A day with a sale stored: the next day's first start writes one.
  app.clock.advanceSeconds(3600);
  // An hour later on the same day: today's copy exists, so the folder keeps one file.
  backups.atStart();
  settle(app, backups);
  app.log.write(LogType::Sale, "创建销售单1");
  // The sale entry just written makes the next day's start copy the data again.
  app.clock.set({2026, 12, 11, 8, 0, 0});
  backups.atStart();
  settle(app, backups);
  EXPECT_EQ(namesIn(folder()), (Names{"data-20261210-090503.db", "data-20261211-080000.db"}));
  // A day with nothing stored (logging in and out only): the same data is not copied again.
  writeLeavingEntry(app.context);
  app.log.write(LogType::System, "[admin]成功登录了系统");
  app.clock.set({2026, 12, 12, 8, 0, 0});
  backups.atStart();
  settle(app, backups);
  EXPECT_EQ(namesIn(folder()), (Names{"data-20261210-090503.db", "data-20261211-080000.db"}));
  // Nothing was shown: the login window stays as it is.
  EXPECT_TRUE(app.dialogs.calls.empty());
  EXPECT_TRUE(screen.shown.empty());
  EXPECT_TRUE(screen.notices.empty());

  // With automatic backups turned off, even a day with a sale stored writes no copy; the count
  // stays at two.
  writeKey(app, "自动", "假");
  app.log.write(LogType::Sale, "创建销售单2");
  app.clock.set({2026, 12, 13, 8, 0, 0});
  backups.atStart();
  settle(app, backups);
  EXPECT_EQ(namesIn(folder()).size(), 2u);
}

TEST_F(BackupServiceTest, AFailedAutomaticBackupIsToldOnceWithoutABoxAndLogged) {
  // The folder's parent does not exist either, standing for a stick that is not plugged in.
  const std::string missing = (dir.path() / "u盘" / "备份").string();
  writeKey(app, "目录", missing);
  backups.atStart();
  settle(app, backups);
  // The folder of a stick that is not there is not made on the local disk.
  EXPECT_FALSE(fs::exists(missing));
  ASSERT_EQ(screen.notices.size(), 1u);
  EXPECT_TRUE(contains(screen.notices[0], "备份失败|备份失败，无法写入备份文件夹：" + missing))
      << screen.notices[0];
  EXPECT_TRUE(contains(screen.notices[0], "文件夹不存在")) << screen.notices[0];
  // A notice reads "title|text"; only the part after the first '|' is logged as the error.
  EXPECT_EQ(errors(), Names{screen.notices[0].substr(screen.notices[0].find('|') + 1)});
  // An automatic backup tells its failure by a notice on the screen, never by a dialog box.
  EXPECT_TRUE(app.dialogs.calls.empty());
}

TEST_F(BackupServiceTest, BackupNowShowsProgressAndSaysWhereTheCopyWent) {
  backups.backupNow(client);
  EXPECT_EQ(windowScreen.shown, Names{"正在备份数据，请稍候…"});
  EXPECT_FALSE(windowScreen.lastBlocking);  // the till stays free
  settle(app, backups);
  EXPECT_FALSE(windowScreen.progressOpen);
  const std::string copy = (folder() / "data-20261210-090503.db").string();
  EXPECT_EQ(windowDialogs.messages(), Names{"备份完成，已保存到：\r\n" + copy});
  // The progress reached its total before the screen was closed.
  EXPECT_EQ(windowScreen.lastDone, windowScreen.lastTotal);
  EXPECT_TRUE(checkDatabaseFile(copy, CheckDepth::Full).ok);
  // A second one within the same second gets its own name.
  backups.backupNow(client);
  settle(app, backups);
  EXPECT_TRUE(fs::exists(folder() / "data-20261210-090503-2.db"));
}

// While one backup or check runs, a second request is refused with the busy message rather than
// queued.
TEST_F(BackupServiceTest, OneWorkAtATimeAndCancelLeavesNothing) {
  addBulk(3000);
  // With 3000 bulk rows, this slow pacing keeps the copy running while checkNow arrives.
  backups.background = {2, 1ms};
  backups.backupNow(client);
  backups.checkNow(client);
  EXPECT_EQ(windowDialogs.messages(), Names{"正在备份或检查数据，请稍候再试"});
  // The running work offers a cancel callback on the window's screen; calling it stops the copy
  // and no partial file remains in the folder.
  ASSERT_TRUE(windowScreen.cancel);
  windowScreen.cancel();
  settle(app, backups);
  EXPECT_EQ(windowDialogs.messages().back(), "备份已取消");
  EXPECT_EQ(namesIn(folder()), Names{});
}

TEST_F(BackupServiceTest, CheckSaysTheDatabaseIsSoundOrListsTheEnginesLines) {
  backups.checkNow(client);
  settle(app, backups);
  EXPECT_EQ(windowDialogs.messages(), Names{"数据库完好"});

  // A copy damaged on purpose stands in for a damaged data.db.
  app.db.close();
  // The byte is flipped while the connection is closed, then the file reopened so the program's
  // own connection reads the damaged page.
  flipByte(database(), secondPage(database()));
  ASSERT_TRUE(app.db.open(database()));
  backups.checkNow(client);
  settle(app, backups);
  // The first call is the sound result of the first check; the second starts with the error header
  // and must carry the engine's lines after it.
  ASSERT_EQ(windowDialogs.calls.size(), 2u);
  EXPECT_EQ(windowDialogs.calls[1].title, "检查数据库");
  EXPECT_EQ(windowDialogs.calls[1].text.rfind("数据库有错误：\r\n", 0), 0u);
  EXPECT_GT(windowDialogs.calls[1].text.size(), std::string("数据库有错误：\r\n").size());
}

TEST_F(BackupServiceTest, ACopyThatFailsItsCheckIsDeletedAndReported) {
  // A damaged data.db copies page for page into a damaged copy.
  app.db.close();
  flipByte(database(), secondPage(database()));
  ASSERT_TRUE(app.db.open(database()));
  backups.backupNow(client);
  settle(app, backups);
  // One box only: the copy was written, failed its check and was deleted, and the box names the
  // folder and then the reason.
  ASSERT_EQ(windowDialogs.calls.size(), 1u);
  const std::string text = windowDialogs.calls[0].text;
  EXPECT_EQ(windowDialogs.calls[0].title, "备份失败");
  EXPECT_EQ(text.rfind("备份失败，写入的备份没有通过检查，已删除。\r\n备份文件夹：" +
                           folder().string() + "\r\n原因：",
                       0),
            0u)
      << text;
  EXPECT_EQ(namesIn(folder()), Names{});
  // The same text as the box is stored as the only error entry.
  EXPECT_EQ(errors(), Names{text});
}

TEST_F(BackupServiceTest, ExitWritesItsBackupThenEnds) {
  bool ended = false;
  // atExit takes the code to run once its backup is done; ended turning true shows it was called.
  backups.atExit([&] { ended = true; });
  EXPECT_EQ(screen.shown, Names{"正在备份数据，请稍候…"});
  // Unlike backupNow, the exit backup blocks the screen while it runs.
  EXPECT_TRUE(screen.lastBlocking);
  settle(app, backups);
  EXPECT_TRUE(ended);
  EXPECT_EQ(namesIn(folder()), Names{"data-20261210-090503.db"});
  // Nothing after the leaving entry when all went well.
  EXPECT_TRUE(errors().empty());
}

// Each case stores one entry between the start's copy and the exit: only logging out counts as
// nothing stored, while any other entry, even a system entry of another text, makes the exit write
// a second copy.
TEST_F(BackupServiceTest, ExitCopiesOnlyWhatWasStoredSinceTheStartsCopy) {
  const struct {
    const char* name;
    int type;
    const char* text;
    size_t copies;
  } cases[] = {
      {"logging out only", LogType::System, "[admin]退出系统", 1},
      {"a sale", LogType::Sale, "创建销售单1", 2},
      {"a stock change", LogType::Stock, "更新库存：可乐", 2},
      {"a failure told", LogType::Error, "打印失败", 2},
      {"a system entry of another kind", LogType::System, "从备份恢复数据", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder());
    // A fresh Backups on an emptied folder per case, so no case inherits the previous case's run.
    Backups run(app.context, app.dialogs, screen);
    run.atStart();
    settle(app, run);
    ASSERT_EQ(namesIn(folder()).size(), 1u);
    app.log.write(c.type, c.text);
    // A minute later, so the exit's copy is stamped apart from the start's.
    app.clock.advanceSeconds(60);
    bool ended = false;
    run.atExit([&] { ended = true; });
    settle(app, run);
    EXPECT_TRUE(ended);
    EXPECT_EQ(namesIn(folder()).size(), c.copies);
  }
}

TEST_F(BackupServiceTest, ExitWithoutAutomaticBackupsEndsAtOnce) {
  writeKey(app, "自动", "假");
  bool ended = false;
  // With automatic backups off, atExit calls its callback at once, before any settle, starts no
  // work and never creates the folder.
  backups.atExit([&] { ended = true; });
  EXPECT_TRUE(ended);
  EXPECT_FALSE(backups.busy());
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(BackupServiceTest, ExitWaitsForRunningWorkAFewSecondsAtMostAndSaysSo) {
  addBulk(3000);
  backups.background = {1, 20ms};  // a copy of many seconds
  // The message shows the wait in whole seconds, so 300 ms reads as 0.
  backups.exitWait = 300ms;
  backups.backupNow(client);
  bool ended = false;
  const auto start = std::chrono::steady_clock::now();
  // atExit arrives while the slow backupNow copy runs; it waits at most exitWait, then cuts that
  // copy off and writes its own.
  backups.atExit([&] { ended = true; });
  ASSERT_EQ(screen.shown.size(), 1u);
  EXPECT_EQ(screen.shown[0], "正在等待备份完成，最多等待0秒…");
  settle(app, backups);
  EXPECT_TRUE(ended);
  // Finishing well under ten seconds shows the slow copy was stopped, not waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // The copy that was cut off left nothing; the exit backup is there; the cut is logged.
  EXPECT_EQ(namesIn(folder()), Names{"data-20261210-090503.db"});
  EXPECT_EQ(errors(), Names{"备份未完成：退出程序时已停止"});
}

TEST_F(BackupServiceTest, ASignalGivesTheExitBackupAFewSecondsAndShowsNothing) {
  addBulk(3000);
  // This pacing is for the exit backup itself, so after the signal the exit's own copy is the one
  // cut off after exitWait.
  backups.alone = {1, 20ms};  // an exit backup of many seconds
  backups.exitWait = 200ms;
  backups.signalled();
  bool ended = false;
  const auto start = std::chrono::steady_clock::now();
  backups.atExit([&] { ended = true; });
  settle(app, backups);
  EXPECT_TRUE(ended);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_TRUE(screen.shown.empty());
  EXPECT_TRUE(app.dialogs.calls.empty());
  // The cut exit copy leaves no file behind, yet the cut is logged.
  EXPECT_EQ(namesIn(folder()), Names{});
  EXPECT_EQ(errors(), Names{"备份未完成：退出程序时已停止"});
}

TEST_F(BackupServiceTest, AWindowClosedDuringItsBackupGetsNoBoxTheCopyIsStillMade) {
  {
    test::ScriptedDialogs dialogs;
    test::RecordingBackupScreen progress;
    // The closing window's client and its dialogs end with this block while its backup is still
    // queued; the copy must still be made and its result reach neither that window nor the
    // program's dialogs.
    BackupClient closing(app.context, dialogs, progress);
    backups.backupNow(closing);
  }
  settle(app, backups);
  EXPECT_EQ(namesIn(folder()), Names{"data-20261210-090503.db"});
  EXPECT_TRUE(app.dialogs.calls.empty());
}

// ---- Restore
// ---------------------------------------------------------------------------------------

class RestoreTest : public test::SaleTest {
 protected:
  // SaleTest's logged-in program with Backups in its context and the main window open; destroying
  // the main window writes the leaving entry, as a shift change does, so the copy kept before a
  // restore holds it.
  void SetUp() override {
    SaleTest::SetUp();
    backups = std::make_unique<Backups>(app->context, app->dialogs, screen);
    backups->background = {1000, 0ms};
    app->context.backups = backups.get();
    client = std::make_unique<BackupClient>(app->context, windowDialogs, windowScreen);
    app->windows.openMainWindow();
    app->windows.onDestroyMain = [this] { writeLeavingEntry(app->context); };
    // One goods row of stock 10; each sell takes one unit.
    addGoods("可乐", "6901", "3", "10");
  }
  // Client and Backups are released in TearDown, before the fixture's destructor takes down the
  // program they hold references into.
  void TearDown() override {
    client.reset();
    backups.reset();
  }
  // Sells one unit of 6901 and returns the order number; the clock then moves on 60 s, so each
  // later copy or sale gets a later time.
  std::string sell() {
    newOrder();
    scan("6901");
    const std::string number = sale->state().orderNumber;
    checkout();
    app->clock.advanceSeconds(60);
    return number;
  }
  std::string database() const { return (dir.path() / "data.db").string(); }
  fs::path folder() const { return dir.path() / "备份"; }

  test::RecordingBackupScreen screen;
  std::unique_ptr<Backups> backups;
  test::ScriptedDialogs windowDialogs;
  test::RecordingBackupScreen windowScreen;
  std::unique_ptr<BackupClient> client;
};

TEST_F(RestoreTest, RoundTripBringsBackTheEarlierStateAndKeepsTheLaterOne) {
  const std::string first = sell();
  backups->backupNow(*client);
  settle(*app, *backups);
  // The copy's name is stamped a minute after the other tests' first copies, because the sale
  // before it moved the clock on 60 s.
  const std::string copy = (folder() / "data-20261210-090603.db").string();
  ASSERT_TRUE(fs::exists(copy)) << testing::PrintToString(namesIn(folder()));
  const std::string second = sell();
  ASSERT_EQ(app->rows("select 订单号 from 销售"), (Rows{{first}, {second}}));
  windowDialogs.calls.clear();
  app->dialogs.calls.clear();
  app->windows.calls.clear();

  // Answers 是 to the restore question, which goes to the window that asked.
  windowDialogs.answer(true);
  backups->restoreFrom(copy, *client);
  settle(*app, *backups);

  // The question shows what the copy holds.
  ASSERT_EQ(windowDialogs.calls.size(), 1u);
  const std::string question = windowDialogs.calls[0].text;
  EXPECT_TRUE(contains(question, "备份文件：" + copy)) << question;
  EXPECT_TRUE(contains(question, "最新销售单：" + first + "（2026-12-10 09:05:03）")) << question;
  EXPECT_TRUE(contains(question, "销售 1 条")) << question;
  EXPECT_TRUE(contains(question, "库存 1 条")) << question;
  EXPECT_TRUE(question.ends_with("\r\n\r\n确定用此备份替换当前数据吗？")) << question;
  // Like a shift change: the main window goes and the login window comes back.
  EXPECT_EQ(app->windows.calls, (Names{"destroyMain", "centreLogin"}));
  EXPECT_EQ(screen.shown, Names{"正在恢复数据，请稍候…"});
  EXPECT_TRUE(screen.lastBlocking);

  // The restored data, through the program's own connection.
  EXPECT_EQ(app->rows("select 订单号 from 销售"), (Rows{{first}}));
  // The copy holds the stock after the first sale only: 10 minus 1 gives 9.
  EXPECT_EQ(app->rows("select 当前库存 from 库存"), (Rows{{"9"}}));
  EXPECT_EQ(app->rows("pragma integrity_check"), (Rows{{"ok"}}));
  // The data before the restore was kept first, with the second sale and the leaving entry.
  const std::string before = (folder() / "data-20261210-090703.db").string();
  EXPECT_EQ(query(before, "select 订单号 from 销售"), (Rows{{first}, {second}}));
  EXPECT_EQ(query(before, "select 日志 from 日志 order by rowid desc limit 1"),
            (Rows{{"[admin]退出系统"}}));
  ASSERT_EQ(app->dialogs.messages().size(), 1u);
  EXPECT_EQ(app->dialogs.messages()[0], "数据已从备份恢复：\r\n" + copy +
                                            "\r\n恢复前的数据已备份为：\r\n" + before +
                                            "\r\n请重新登录。");
  // The log list now lists the restored log, and the restore itself.
  ASSERT_GT(app->logList.itemCount(), 0);
  EXPECT_EQ(app->listed().back().at(4),
            "从备份恢复数据：" + copy + "；恢复前的数据已备份为：" + before);
  // The temporary file beside data.db is gone after a restore.
  EXPECT_FALSE(fs::exists(database() + ".restoring"));
  // The chosen copy is as it was.
  EXPECT_EQ(query(copy, "select 订单号 from 销售"), (Rows{{first}}));
}

// Answering 否 leaves the data, keeps the main window and writes no copy of the current data, so
// the folder still holds only the one copy.
TEST_F(RestoreTest, AnsweringNoChangesNothing) {
  sell();
  backups->backupNow(*client);
  settle(*app, *backups);
  const std::string copy = (folder() / "data-20261210-090603.db").string();
  sell();
  const Rows before = app->rows("select * from 销售");
  windowDialogs.answer(false);
  backups->restoreFrom(copy, *client);
  settle(*app, *backups);
  EXPECT_EQ(app->rows("select * from 销售"), before);
  EXPECT_TRUE(app->windows.mainWindowLoaded());
  EXPECT_EQ(namesIn(folder()).size(), 1u);
}

TEST_F(RestoreTest, AnotherProgramHoldingTheDatabaseStopsTheSwap) {
  sell();
  backups->backupNow(*client);
  settle(*app, *backups);
  const std::string copy = (folder() / "data-20261210-090603.db").string();
  const std::string second = sell();
  // Another connection on the file, as a second program would have.
  Database other;
  ASSERT_TRUE(other.open(database()));
  ASSERT_TRUE(other.execute("select count(*) from 销售"));
  app->dialogs.calls.clear();
  windowDialogs.answer(true);
  backups->restoreFrom(copy, *client);
  settle(*app, *backups);
  // One box tells the user the data was not changed and why; both sales are still there
  // afterwards.
  ASSERT_EQ(app->dialogs.calls.size(), 1u);
  EXPECT_TRUE(contains(app->dialogs.calls[0].text, "未能恢复数据，当前数据没有改变。"))
      << app->dialogs.calls[0].text;
  EXPECT_TRUE(contains(app->dialogs.calls[0].text, "正被另一个程序使用"));
  EXPECT_EQ(app->rows("select count(*) from 销售"), (Rows{{"2"}}));
  EXPECT_FALSE(fs::exists(database() + ".restoring"));
}

// ---- Faults of the disk
// ----------------------------------------------------------------------------

enum class Fault {
  FullDuringCopy,
  ReadOnlyTarget,
  MissingFolder,
  CorruptCopyOffered,
  FullDuringRestore
};

// One disk fault and the reason text its single message must contain.
struct FaultCase {
  const char* name;
  Fault fault;
  // What the message says, beside the folder or the file.
  std::string reason;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class BackupFaultTest : public testing::TestWithParam<FaultCase> {
 protected:
  // The faulty disk is installed once for all cases of the suite, before any test opens a
  // database.
  static void SetUpTestSuite() { test::installFaultyDisk(); }
};

TEST_P(BackupFaultTest, ClearMessageAndDataUntouched) {
  const FaultCase& c = GetParam();
  test::TempDir dir;
  test::TestApp app(dir.path());
  test::startAndLogIn(app);
  test::RecordingBackupScreen screen;
  Backups backups(app.context, app.dialogs, screen);
  backups.background = {1000, 0ms};
  app.context.backups = &backups;
  test::ScriptedDialogs windowDialogs;
  test::RecordingBackupScreen windowScreen;
  BackupClient client(app.context, windowDialogs, windowScreen);
  app.windows.openMainWindow();
  ASSERT_TRUE(app.db.execute("insert into 库存 values('可乐','6901','瓶','',2,3,10,'0','真')"));
  // The goods row and sale SX1 are stored before the good copy, so that copy holds them.
  ASSERT_TRUE(app.db.execute("insert into 销售(订单号) values('SX1')"));

  // A good copy to restore from, taken before the fault.
  const fs::path folder = dir.path() / "备份";
  backups.backupNow(client);
  settle(app, backups);
  const std::string good = (folder / "data-20261210-090503.db").string();
  ASSERT_TRUE(fs::exists(good));
  app.clock.advanceSeconds(60);
  // SX2 comes after the good copy, so a restore that went through would drop it; before is taken
  // after SX2 for that reason.
  ASSERT_TRUE(app.db.execute("insert into 销售(订单号) values('SX2')"));
  windowDialogs.calls.clear();
  const Rows before = contents(app);
  const Names filesBefore = namesIn(folder);
  const std::string folderText = folder.string();

  // The path the message must name: the backup folder for the copy faults, the chosen file for the
  // restore faults.
  std::string where = folderText;
  {
    // Writes of database files only: the copies, never the write-ahead log the program's
    // connection appends to (the failure's 错误 entry goes there).
    test::DiskFaultPlan plan;
    plan.file = test::DiskFile::Database;
    plan.after = 2;
    switch (c.fault) {
      case Fault::FullDuringCopy:
        plan.fault = test::DiskFault::Full;
        break;
      case Fault::ReadOnlyTarget:
        plan.fault = test::DiskFault::ReadOnly;
        // The read-only case sets after to 0, unlike the 2 the full-disk cases keep.
        plan.after = 0;
        break;
      // No disk fault is set here; the folder setting points at a path that does not exist.
      case Fault::MissingFolder:
        where = (dir.path() / "网络盘").string();
        writeKey(app, "目录", where);
        break;
      case Fault::CorruptCopyOffered:
        // A damaged copy of the good backup, which restoreFrom must turn down before asking
        // anything.
        fs::copy_file(good, dir.path() / "坏.db");
        where = (dir.path() / "坏.db").string();
        flipByte(where, secondPage(where));
        break;
      case Fault::FullDuringRestore:
        plan.fault = test::DiskFault::Full;
        where = (dir.path() / "data.db.restoring").string();
        break;
    }
    // The fault holds only inside this block, so the checks below read the disk normally.
    test::ScopedDiskFault fault(plan);
    if (c.fault == Fault::CorruptCopyOffered) {
      backups.restoreFrom(where, client);  // no question may come: none is scripted
    } else if (c.fault == Fault::FullDuringRestore) {
      windowDialogs.answer(true);
      backups.restoreFrom(good, client);
    } else {
      backups.backupNow(client);
    }
    settle(app, backups);
  }

  // The message may go to the window's dialogs or the program's; across both there must be exactly
  // one, naming the path and the reason, and it is the only error entry logged.
  Names messages = windowDialogs.messages();
  for (const std::string& text : app.dialogs.messages()) messages.push_back(text);
  ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
  EXPECT_TRUE(contains(messages[0], where)) << messages[0];
  EXPECT_TRUE(contains(messages[0], c.reason)) << messages[0];
  const Rows logged = app.rows("select 日志 from 日志 where 类型='6'");
  EXPECT_EQ(logged, (Rows{{messages[0]}}));

  // data.db as it was, sound; the folder as it was, with no leftover of the failed copy.
  EXPECT_EQ(contents(app), before);
  EXPECT_EQ(app.rows("pragma integrity_check"), (Rows{{"ok"}}));
  // A restore first keeps the current data as a new copy, so the folder is compared only for the
  // other faults.
  if (c.fault != Fault::FullDuringRestore) {
    EXPECT_EQ(namesIn(folder), filesBefore);
  }
  EXPECT_FALSE(fs::exists(dir.path() / "data.db.restoring"));
  // A restore takes down the main window as a shift change does, so only that case may leave it
  // unloaded.
  EXPECT_TRUE(app.windows.mainWindowLoaded() || c.fault == Fault::FullDuringRestore);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, BackupFaultTest,
    testing::Values(FaultCase{"FullDiskDuringTheCopy", Fault::FullDuringCopy, "磁盘空间不足"},
                    FaultCase{"ReadOnlyTarget", Fault::ReadOnlyTarget, "只读，不能写入"},
                    FaultCase{"MissingFolder", Fault::MissingFolder, "文件夹不存在"},
                    FaultCase{"CorruptCopyOfferedForRestore", Fault::CorruptCopyOffered,
                              "没有通过完整性检查"},
                    FaultCase{"FullDiskWhileRestoring", Fault::FullDuringRestore, "磁盘空间不足"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// ---- The terminal commands
// -------------------------------------------------------------------------

}  // namespace
}  // namespace cz::test
