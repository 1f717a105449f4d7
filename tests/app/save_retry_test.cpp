// A save that meets another program's lock on the store is tried again from the frame loop a
// moment later, so coins won just before it reach the disk while the player idles, with no
// save point to come.
#include "app/save_retry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "core/G.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/scratch_dir.h"

namespace lipchain {
namespace {

// The saved record as another program reads it from the file.
std::optional<std::string> StoredRecord(const std::string& path) {
  sqlite3* db = nullptr;
  std::optional<std::string> record;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT text_value FROM prefs WHERE key = 'data_center'", -1, &select,
                       nullptr);
    if (select && sqlite3_step(select) == SQLITE_ROW)
      record = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return record;
}

TEST(SaveRetry, ABusySaveGoesThroughAMomentAfterTheLockIsGoneWithNoSavePoint) {
  lp::test::ScratchDir dir("save_retry");
  ASSERT_TRUE(dir.Made());
  lp::Debug::SetStderrEnabled(false);
  Options options;
  options.dataDir = dir.Path();
  options.ads = "off";
  {
    Session session(options);
    ASSERT_TRUE(session.Ok());
    ASSERT_TRUE(session.NotSavedReason().empty());
    lp::Engine& engine = session.Engine();
    auto frames = [&engine](double seconds) {
      for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.Frame(1.0f / 60.0f);
    };
    const std::string store = dir.Path() + "/prefs.db";
    G::dc.Load();
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    lp::LogCapture log;
    G::dc.AddMoney(25);
    EXPECT_FALSE(G::dc.Save());
    const std::string coins = lp::Prefs::GetString(G::DATA_CENTER);
    const size_t busyLines = log.Errors().size();  // the store's and the money's
    frames(3);  // the lock is still held: every retry fails, quietly
    EXPECT_EQ(log.Errors().size(), busyLines) << "no line per failed retry";
    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    EXPECT_NE(StoredRecord(store), coins);
    frames(SaveRetry::kRetrySeconds + 0.1);  // the player idles: nothing else saves
    EXPECT_EQ(StoredRecord(store), coins);
    EXPECT_TRUE(log.Contains("the waiting changes are saved"));
    EXPECT_EQ(log.Errors().size(), busyLines);
  }
  lp::Debug::SetStderrEnabled(true);
}

}  // namespace
}  // namespace lipchain
