// SQLite preferences: what Save() puts on disk is what a new connection reads, nothing more;
// failures are logged and retried; bad rows and bad files are refused without loss.
#include "app/backends/sqlite_prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using lp::SqlitePrefs;

class SqlitePrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Made());
    dir_ = scratch_.Path();
    path_ = dir_ + "/prefs.db";
    lp::Debug::SetStderrEnabled(false);
  }
  void TearDown() override { lp::Debug::SetStderrEnabled(true); }
  std::unique_ptr<SqlitePrefs> OpenStore() {
    auto prefs = SqlitePrefs::Open(path_);
    EXPECT_NE(prefs, nullptr);
    return prefs;
  }
  // Runs SQL on a connection of its own, as another process would.
  void RawExec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  lp::test::ScratchDir scratch_{"prefs"};
  std::string dir_;
  std::string path_;
};

TEST_F(SqlitePrefsTest, SavedValuesSurviveANewConnection) {
  const std::string awkwardKey = "Robert'); DROP TABLE prefs;--";
  {
    auto prefs = OpenStore();
    prefs->SetInt("Level", 12);
    prefs->SetInt("min", INT_MIN);
    prefs->SetInt("max", INT_MAX);
    prefs->SetString("data_center", R"({"keys":["Money"],"values":[250]})");
    prefs->SetString("empty", "");
    prefs->SetString(awkwardKey, std::string("with\0nul", 8));
    ASSERT_TRUE(prefs->Save());
    EXPECT_EQ(prefs->PendingCount(), 0u);
  }
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("Level"), 12);
  EXPECT_EQ(reopened->GetInt("min"), INT_MIN);
  EXPECT_EQ(reopened->GetInt("max"), INT_MAX);
  EXPECT_EQ(reopened->GetString("data_center"), R"({"keys":["Money"],"values":[250]})");
  EXPECT_EQ(reopened->GetString("empty"), "");
  EXPECT_EQ(reopened->GetString(awkwardKey), std::string("with\0nul", 8));
}

TEST_F(SqlitePrefsTest, UnsavedChangesStayInThisObjectOnly) {
  auto prefs = OpenStore();
  prefs->SetInt("Level", 1);
  ASSERT_TRUE(prefs->Save());
  prefs->SetInt("Level", 2);
  prefs->SetString("login_time", "now");
  EXPECT_EQ(prefs->GetInt("Level"), 2);  // reads come from the cache

  auto other = OpenStore();  // opened while the first is still alive
  EXPECT_EQ(other->GetInt("Level"), 1);
  EXPECT_FALSE(other->HasKey("login_time"));
}

TEST_F(SqlitePrefsTest, KindMismatchReadsAsMissingAfterReopen) {
  {
    auto prefs = OpenStore();
    prefs->SetInt("Audio", 0);
    prefs->SetString("data_center", "{}");
    prefs->SetInt("flip", 1);
    prefs->SetString("flip", "now a text");
    ASSERT_TRUE(prefs->Save());
  }
  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetString("Audio"), std::nullopt);
  EXPECT_EQ(reopened->GetInt("data_center"), std::nullopt);
  EXPECT_EQ(reopened->GetInt("Audio"), 0);
  EXPECT_EQ(reopened->GetString("flip"), "now a text");
  EXPECT_EQ(reopened->GetInt("flip"), std::nullopt);
}

TEST_F(SqlitePrefsTest, DeletionsReachTheDisk) {
  {
    auto prefs = OpenStore();
    prefs->SetInt("a", 1);
    prefs->SetInt("b", 2);
    ASSERT_TRUE(prefs->Save());
    prefs->DeleteKey("a");
    ASSERT_TRUE(prefs->Save());
  }
  {
    auto reopened = OpenStore();
    EXPECT_FALSE(reopened->HasKey("a"));
    EXPECT_EQ(reopened->GetInt("b"), 2);
    reopened->DeleteAll();
    reopened->SetInt("c", 3);  // set after the wipe, so it must survive it
    ASSERT_TRUE(reopened->Save());
  }
  auto last = OpenStore();
  EXPECT_FALSE(last->HasKey("b"));
  EXPECT_EQ(last->GetInt("c"), 3);
}

TEST_F(SqlitePrefsTest, SetThenDeleteBeforeSaveLeavesNothing) {
  {
    auto prefs = OpenStore();
    prefs->SetInt("ghost", 1);
    prefs->DeleteKey("ghost");
    ASSERT_TRUE(prefs->Save());
  }
  EXPECT_FALSE(OpenStore()->HasKey("ghost"));
}

TEST_F(SqlitePrefsTest, FailedSaveIsLoggedAndRetriedLater) {
  auto prefs = OpenStore();
  prefs->SetInt("Level", 5);

  // Another connection holds the write lock, so this Save cannot go through.
  sqlite3* blocker = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &blocker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    lp::LogCapture capture;
    EXPECT_FALSE(prefs->Save());
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(capture.Contains(path_));
  }
  EXPECT_EQ(prefs->PendingCount(), 1u);
  sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(blocker);

  EXPECT_TRUE(prefs->Save());
  EXPECT_EQ(OpenStore()->GetInt("Level"), 5);
}

// The frame that reaches a save point must not stall for another program's lock: the save fails
// at once, is reported, and the next save point tries again.
TEST_F(SqlitePrefsTest, ASaveMeetingABusyStoreDoesNotWaitForIt) {
  auto prefs = OpenStore();
  sqlite3* blocker = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &blocker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  constexpr int kSavePoints = 6;
  lp::LogCapture capture;
  const auto start = std::chrono::steady_clock::now();
  for (int level = 1; level <= kSavePoints; ++level) {
    prefs->SetInt("Level", level);
    EXPECT_FALSE(prefs->Save());
  }
  const auto spent = std::chrono::steady_clock::now() - start;
  // Waiting for the lock would take kBusyTimeoutMs at each of the save points.
  EXPECT_LT(spent, std::chrono::milliseconds(SqlitePrefs::kBusyTimeoutMs));
  EXPECT_EQ(capture.Errors().size(), static_cast<size_t>(kSavePoints));
  sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(blocker);
  EXPECT_TRUE(prefs->Save());
  EXPECT_EQ(OpenStore()->GetInt("Level"), kSavePoints);
}

TEST_F(SqlitePrefsTest, CreatesMissingFolders) {
  path_ = dir_ + "/deep/er/prefs.db";
  {
    auto prefs = OpenStore();
    prefs->SetInt("x", 1);
    ASSERT_TRUE(prefs->Save());
  }
  EXPECT_TRUE(fs::exists(path_));
}

TEST_F(SqlitePrefsTest, OpenFailuresReturnNullWithOneLine) {
  std::ofstream(dir_ + "/plain_file") << "not a folder";
  const std::string garbage = dir_ + "/garbage.db";
  const std::string garbageText(4096, 'x');
  std::ofstream(garbage) << garbageText;

  for (const std::string& path : {dir_ + "/plain_file/prefs.db", garbage}) {
    lp::LogCapture capture;
    EXPECT_EQ(SqlitePrefs::Open(path), nullptr) << path;
    ASSERT_EQ(capture.Errors().size(), 1u) << path;
    EXPECT_TRUE(capture.Contains(path));
  }
  // A file that is not ours is left exactly as it was.
  std::ifstream in(garbage);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), garbageText);
}

TEST_F(SqlitePrefsTest, BadRowsAreSkippedWithALineEach) {
  OpenStore();  // creates the table
  RawExec(
      "INSERT INTO prefs VALUES ('good', 0, 7, NULL);"
      "INSERT INTO prefs VALUES ('huge', 0, 99999999999, NULL);"
      "INSERT INTO prefs VALUES ('odd', 9, 1, 'x');");
  lp::LogCapture capture;
  auto prefs = OpenStore();
  EXPECT_EQ(prefs->GetInt("good"), 7);
  EXPECT_FALSE(prefs->HasKey("huge"));
  EXPECT_FALSE(prefs->HasKey("odd"));
  EXPECT_EQ(capture.Errors().size(), 2u);
  EXPECT_EQ(capture.Count("key 'huge'"), 1u);
  EXPECT_EQ(capture.Count("key 'odd'"), 1u);
}

// A second copy plays what the first stored, and saves only while the store still holds what it
// read: its changes were worked out from that, and written over a newer save they would undo it.
TEST_F(SqlitePrefsTest, SecondCopyOnTheSameFolderNeverWritesOverTheFirstCopysSaves) {
  const struct {
    const char* name;
    bool firstSavesAgain;  // after the second copy read the store
  } cases[] = {{"the first copy saves again", true}, {"the first copy saves nothing more", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    auto first = OpenStore();
    first->SetString("data_center", R"({"keys":["Money"],"values":[100]})");
    ASSERT_TRUE(first->Save());

    lp::LogCapture capture;
    auto second = OpenStore();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsReadOnly());
    EXPECT_EQ(second->GetString("data_center"), R"({"keys":["Money"],"values":[100]})");
    ASSERT_EQ(capture.Errors().size(), 1u) << testing::PrintToString(capture.Lines());
    EXPECT_NE(capture.Errors()[0].find("another copy of the game"), std::string::npos);
    EXPECT_NE(capture.Errors()[0].find("will not be saved"), std::string::npos);

    second->SetString("data_center", R"({"keys":["Money"],"values":[130]})");
    EXPECT_FALSE(second->Save()) << "only the first copy writes";
    if (c.firstSavesAgain) {
      first->SetString("data_center", R"({"keys":["Money"],"values":[900]})");
      EXPECT_TRUE(first->Save());
    }
    first.reset();
    capture.Clear();
    const bool saved = second->Save();
    EXPECT_EQ(saved, !c.firstSavesAgain);
    EXPECT_EQ(second->IsReadOnly(), c.firstSavesAgain);
    if (c.firstSavesAgain) {
      EXPECT_TRUE(capture.Contains("another copy of the game saved progress after this copy"));
      // Read-only for good: it says so once more as the game ends, and never writes.
      capture.Clear();
      EXPECT_FALSE(second->SaveAtExit());
      EXPECT_TRUE(capture.Contains("progress was not saved"));
    }
    second.reset();
    EXPECT_EQ(OpenStore()->GetString("data_center"), c.firstSavesAgain
                                                         ? R"({"keys":["Money"],"values":[900]})"
                                                         : R"({"keys":["Money"],"values":[130]})");
  }
}

// A copy of the game in another process holds the write lock for `holdMs`, then lets go.
pid_t HoldWriteLock(const std::string& path, int holdMs) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    const char byte = 1;
    (void)!write(ready[1], &byte, 1);
    usleep(static_cast<useconds_t>(holdMs) * 1000);
    _exit(0);
  }
  char byte = 0;
  (void)!read(ready[0], &byte, 1);
  close(ready[0]);
  close(ready[1]);
  return child;
}

TEST_F(SqlitePrefsTest, TheLastSaveWaitsForABusyStoreAndSaysPlainlyWhenItGivesUp) {
  auto prefs = OpenStore();
  prefs->SetInt("Level", 4);
  const pid_t briefly = HoldWriteLock(path_, 800);
  ASSERT_GT(briefly, 0);
  {
    lp::LogCapture capture;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(prefs->SaveAtExit()) << testing::PrintToString(capture.Lines());
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  }
  waitpid(briefly, nullptr, 0);
  EXPECT_EQ(OpenStore()->GetInt("Level"), 4);

  prefs->SetInt("Level", 5);
  const pid_t tooLong = HoldWriteLock(path_, SqlitePrefs::kExitPatienceMs + 2000);
  ASSERT_GT(tooLong, 0);
  lp::LogCapture capture;
  EXPECT_FALSE(prefs->SaveAtExit());
  kill(tooLong, SIGKILL);
  waitpid(tooLong, nullptr, 0);
  ASSERT_EQ(capture.Errors().size(), 1u) << testing::PrintToString(capture.Lines());
  EXPECT_NE(capture.Errors()[0].find("progress was not saved"), std::string::npos);
  EXPECT_EQ(capture.Count("kept for the next save"), 0u) << "no next save comes after the exit";
}

// A small file system of its own (root only): read-only or full on demand.
class SqlitePrefsMountTest : public SqlitePrefsTest {
 protected:
  void SetUp() override {
    SqlitePrefsTest::SetUp();
    mount_ = dir_ + "/mnt";
    fs::create_directories(mount_);
    if (mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
    mounted_ = true;
    path_ = mount_ + "/prefs.db";
  }
  void TearDown() override {
    if (mounted_) umount2(mount_.c_str(), MNT_DETACH);
    SqlitePrefsTest::TearDown();
  }
  void StoreLevel(int level) {
    auto prefs = OpenStore();
    prefs->SetInt("Level", level);
    prefs->SetString("data_center", R"({"keys":["Money"],"values":[250]})");
    ASSERT_TRUE(prefs->Save());
  }
  bool RemountReadOnly() {
    return mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

  std::string mount_;
  bool mounted_ = false;
};

TEST_F(SqlitePrefsMountTest, ReadOnlyFolderPlaysTheStoredLevelAndSaysProgressIsNotSaved) {
  StoreLevel(9);
  ASSERT_TRUE(RemountReadOnly()) << std::strerror(errno);
  lp::LogCapture capture;
  auto prefs = SqlitePrefs::Open(path_);
  ASSERT_NE(prefs, nullptr) << testing::PrintToString(capture.Lines());
  EXPECT_TRUE(prefs->IsReadOnly());
  EXPECT_EQ(prefs->GetInt("Level"), 9);
  EXPECT_EQ(prefs->GetString("data_center"), R"({"keys":["Money"],"values":[250]})");
  ASSERT_EQ(capture.Errors().size(), 1u) << testing::PrintToString(capture.Lines());
  EXPECT_NE(capture.Errors()[0].find("will not be saved"), std::string::npos);

  prefs->SetInt("Level", 10);
  EXPECT_FALSE(prefs->Save());
  capture.Clear();
  EXPECT_FALSE(prefs->SaveAtExit());
  EXPECT_TRUE(capture.Contains("progress was not saved"));
}

// Another copy of the game saves, in a process of its own. One that dies without closing the
// store leaves its newest saves in the write-ahead log, not yet in the file.
void SaveInAnotherProcess(const std::string& path, int level, const std::string& record,
                          bool dies) {
  const pid_t child = fork();
  if (child == 0) {
    auto prefs = SqlitePrefs::Open(path);
    if (!prefs || prefs->IsReadOnly()) _exit(2);
    prefs->SetInt("Level", level);
    prefs->SetString("data_center", record);
    const bool saved = prefs->Save();
    if (!dies) prefs.reset();
    _exit(saved ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
}

// The log's index (the shared-memory file) may be there or not: a folder copied or restored
// without it, or a system that cleans it away.
class SqlitePrefsWalTest : public SqlitePrefsMountTest, public testing::WithParamInterface<bool> {};

TEST_P(SqlitePrefsWalTest, ReadOnlyFolderReadsTheNewestSavesAndNeverWritesThemBack) {
  StoreLevel(3);
  const std::string newest = R"({"keys":["Money"],"values":[1875]})";
  SaveInAnotherProcess(path_, 7, newest, true);
  ASSERT_TRUE(fs::exists(path_ + "-wal"));
  if (!GetParam()) fs::remove(path_ + "-shm");
  ASSERT_TRUE(RemountReadOnly()) << std::strerror(errno);
  {
    lp::LogCapture capture;
    auto prefs = SqlitePrefs::Open(path_);
    ASSERT_NE(prefs, nullptr) << testing::PrintToString(capture.Lines());
    EXPECT_TRUE(prefs->IsReadOnly());
    EXPECT_EQ(prefs->GetInt("Level"), 7);
    EXPECT_EQ(prefs->GetString("data_center"), newest);
  }
  // The folder becomes writable during the run, and another copy saves before this one can.
  auto reader = SqlitePrefs::Open(path_);
  ASSERT_NE(reader, nullptr);
  ASSERT_EQ(mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT, nullptr), 0)
      << std::strerror(errno);
  SaveInAnotherProcess(path_, 8, newest, false);
  reader->SetString("data_center", R"({"keys":["Money"],"values":[1900]})");
  EXPECT_FALSE(reader->Save());
  reader.reset();
  auto last = OpenStore();
  EXPECT_EQ(last->GetInt("Level"), 8);
  EXPECT_EQ(last->GetString("data_center"), newest);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheLogsIndex, SqlitePrefsWalTest, testing::Bool());

TEST_F(SqlitePrefsMountTest, FullDiskKeepsTheChangesUntilASaveGoesThrough) {
  StoreLevel(3);
  auto prefs = OpenStore();
  ASSERT_NE(prefs, nullptr);
  {
    std::ofstream filler(mount_ + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  prefs->SetString("record", std::string(64 * 1024, 'r'));
  lp::LogCapture capture;
  EXPECT_FALSE(prefs->Save());
  EXPECT_EQ(capture.Errors().size(), 1u) << testing::PrintToString(capture.Lines());
  EXPECT_EQ(prefs->GetInt("Level"), 3);

  fs::remove(mount_ + "/filler");
  EXPECT_TRUE(prefs->Save()) << "the next save point writes what was kept";
  prefs.reset();
  EXPECT_EQ(OpenStore()->GetString("record"), std::string(64 * 1024, 'r'));
}

}  // namespace
