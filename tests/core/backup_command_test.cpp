// The terminal commands --backup and --check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/backup_command.h"
#include "core/command_line.h"
#include "storage/backup.h"
#include "support/backup_files.h"
#include "support/test_app.h"
#include "util/ini_file.h"

namespace cz::test {
namespace {

namespace fs = std::filesystem;

TEST(BackupCommandTest, CheckExitsNonZeroOnAFlippedPageByte) {
  test::TempDir dir;
  {
    // The app lives only inside this block, so it is destroyed and the shop is closed before the
    // check command opens the same folder.
    test::TestApp app(dir.path());
    test::startAndLogIn(app);
  }
  const std::string file = (dir.path() / "data.db").string();
  std::ostringstream out;
  // One stream serves all three runs, so it is emptied before each later run and each assertion
  // sees only that run's output.
  EXPECT_EQ(runCheckCommand(dir.str(), out), 0);
  EXPECT_EQ(out.str(), "数据库完好\n");
  // Checking leaves the closed shop as one file.
  EXPECT_EQ(namesIn(dir.path()), (Names{"config-home", "data.db"}));

  flipByte(file, secondPage(file));
  out.str("");
  EXPECT_EQ(runCheckCommand(dir.str(), out), 1);
  // rfind(prefix, 0) == 0 only tests that the output starts with the message and the file's path,
  // leaving room for the engine's detail after it.
  EXPECT_EQ(out.str().rfind("数据库有错误：" + file + "\n", 0), 0u) << out.str();

  out.str("");
  // A folder with no database in it gives exit code 2, apart from the 1 of a damaged file.
  EXPECT_EQ(runCheckCommand((dir.path() / "空").string(), out), 2);
  EXPECT_TRUE(contains(out.str(), "找不到数据库")) << out.str();
}

// Options with only the backup folder set; every other field keeps its default.
CommandLine backupTo(const std::string& folder) {
  CommandLine options;
  options.backupFolder = folder;
  return options;
}

TEST(BackupCommandTest, BackupWritesOneCheckedCopyAndKeepsTheCount) {
  test::TempDir dir;
  {
    test::TestApp app(dir.path());
    test::startAndLogIn(app);
  }
  // With 保留 at 2 and two old copies already in the folder, the new copy pushes out the oldest, so
  // two files remain: the newer old one first, then the new copy.
  ASSERT_TRUE(IniFile((dir.path() / "配置.ini").string()).write("备份", "保留", "2"));
  const fs::path target = dir.path() / "cron";
  fs::create_directories(target);
  for (const char* old : {"data-20200101-000000.db", "data-20200102-000000.db"}) {
    std::ofstream(target / old) << "old";
  }
  std::ostringstream out;
  EXPECT_EQ(runTerminalCommand(backupTo(target.string()), dir.str(), out), 0);
  const Names names = namesIn(target);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "data-20200102-000000.db");
  const std::string copy = (target / names[1]).string();
  EXPECT_TRUE(contains(out.str(), "已备份到：" + copy)) << out.str();
  EXPECT_TRUE(checkDatabaseFile(copy, CheckDepth::Full).ok);
  EXPECT_EQ(namesIn(dir.path()), (Names{"config-home", "cron", "data.db", "配置.ini"}));

  out.str("");
  EXPECT_EQ(runTerminalCommand(backupTo((dir.path() / "无").string()), dir.str(), out), 1);
  EXPECT_TRUE(contains(out.str(), "文件夹不存在")) << out.str();
  // Options that name no terminal command give nullopt rather than an exit code.
  EXPECT_EQ(runTerminalCommand(CommandLine{}, dir.str(), out), std::nullopt);
}

}  // namespace
}  // namespace cz::test
