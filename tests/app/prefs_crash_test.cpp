// The store under kill -9: a child process saves the level, the money record and a record of a
// realistic size in a loop and is killed at random moments. After every kill the store opens,
// passes SQLite's integrity check and holds every value whose Save() had returned true, with
// the values of one save always together.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/backends/sqlite_prefs.h"
#include "platform/log.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using lp::SqlitePrefs;

std::string MoneyRecord(int32_t seq) {
  return R"({"keys":["Money"],"values":[)" + std::to_string(seq * 10) + "]}";
}

// A few kilobytes, like a save of many items.
std::string ItemsRecord(int32_t seq) {
  std::string keys, values;
  for (int i = 0; i < 150; ++i) {
    keys += std::string(i ? "," : "") + "\"item" + std::to_string(i) + "\"";
    values += std::string(i ? "," : "") + std::to_string(seq + i);
  }
  return "{\"keys\":[" + keys + "],\"values\":[" + values + "]}";
}

// The child: saves forever, writing each acknowledged sequence number to `ack`.
[[noreturn]] void SaveForever(const std::string& path, int ack) {
  lp::Debug::SetStderrEnabled(false);
  auto prefs = SqlitePrefs::Open(path);
  if (!prefs) _exit(3);
  int32_t seq = prefs->GetInt("seq").value_or(0);
  for (;;) {
    ++seq;
    prefs->SetInt("Level", seq);
    prefs->SetString("data_center", MoneyRecord(seq));
    prefs->SetString("items", ItemsRecord(seq));
    prefs->SetInt("seq", seq);
    if (prefs->Save() && write(ack, &seq, sizeof seq) != sizeof seq) _exit(4);
  }
}

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) = values[0] ? values[0] : "null";
          return 0;
        },
        &result, nullptr);
  }
  sqlite3_close(db);
  return result;
}

TEST(PrefsCrashTest, KillNineWhileSavingLosesNoAcknowledgedValue) {
  const lp::test::ScratchDir scratch("crash");
  ASSERT_TRUE(scratch.Made());
  const std::string path = scratch.Path() + "/prefs.db";
  lp::Debug::SetStderrEnabled(false);
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayUs(500, 30000);

  constexpr int kTrials = 300;
  int32_t acknowledged = 0;
  int killedMidRun = 0, lost = 0, corrupt = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    int ack[2];
    ASSERT_EQ(pipe(ack), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ack[0]);
      SaveForever(path, ack[1]);
    }
    close(ack[1]);
    const int32_t before = acknowledged;
    // Every other kill waits for the child's first save, so that one lands in the saving loop
    // however slowly the child starts; the others may land in the open as well.
    int32_t seq = 0;
    if (trial % 2 == 1 && read(ack[0], &seq, sizeof seq) == sizeof seq) acknowledged = seq;
    usleep(static_cast<useconds_t>(delayUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    ASSERT_TRUE(killed) << "the child ended by itself with " << WEXITSTATUS(status);
    while (read(ack[0], &seq, sizeof seq) == sizeof seq) acknowledged = seq;
    close(ack[0]);
    if (acknowledged == 0 && !fs::exists(path)) continue;  // killed before the file was made

    const std::string integrity = IntegrityCheck(path);
    if (integrity != "ok") {
      ++corrupt;
      ADD_FAILURE() << "trial " << trial << ": integrity check says " << integrity;
      continue;
    }
    auto prefs = SqlitePrefs::Open(path);
    ASSERT_NE(prefs, nullptr) << "trial " << trial;
    const int32_t stored = prefs->GetInt("seq").value_or(0);
    // A commit may reach the disk just before the kill and never be acknowledged: one ahead is
    // fine, one behind is a lost save.
    const bool kept = stored == acknowledged || stored == acknowledged + 1;
    const bool nothingYet = stored == 0 && !prefs->HasKey("Level") && !prefs->HasKey("items");
    const bool together =
        nothingYet || (prefs->GetInt("Level").value_or(0) == stored &&
                       prefs->GetString("data_center").value_or("") == MoneyRecord(stored) &&
                       prefs->GetString("items").value_or("") == ItemsRecord(stored));
    if (!kept || !together) {
      ++lost;
      ADD_FAILURE() << "trial " << trial << ": acknowledged " << acknowledged << ", stored "
                    << stored << (together ? "" : ", and the values of one save are torn");
    }
    if (stored > before) ++killedMidRun;
    acknowledged = stored;
  }
  lp::Debug::SetStderrEnabled(true);
  RecordProperty("trials", kTrials);
  RecordProperty("saves", acknowledged);
  std::printf("%d kills, %d saves acknowledged, %d lost, %d corrupt\n", kTrials, acknowledged, lost,
              corrupt);
  EXPECT_GT(killedMidRun, kTrials / 2) << "most kills must land while saves are running";
}

}  // namespace
