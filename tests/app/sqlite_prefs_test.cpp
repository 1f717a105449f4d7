// SQLite preferences: what Save() puts on disk is what a new connection reads, nothing more;
// failures are logged and retried; bad rows and bad files are refused without loss.
#include "app/backends/sqlite_prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace {

namespace fs = std::filesystem;
using lp::SqlitePrefs;

class SqlitePrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lipchain_prefs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/prefs.db";
    lp::Debug::SetStderrEnabled(false);
  }
  void TearDown() override {
    lp::Debug::SetStderrEnabled(true);
    fs::remove_all(dir_);
  }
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

}  // namespace
