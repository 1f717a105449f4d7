// The real game under kill -9: the good bot plays level after level, taking each win's reward
// through the panel and the coin flight, and the process is killed at random moments. Each
// level announced on the way ("level N: result win, ..., money after M") is printed once its
// payment and the next level are saved, so after every kill a fresh look at the store must find
// at least that money and a later level, and the saved money record must still read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/backends/sqlite_prefs.h"
#include "core/G.h"
#include "data/DataCenter.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/game_process.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

pid_t StartGame(const fs::path& data, const fs::path& out, int seed) {
  return lp::test::StartGame({"--headless", "--autoplay", "good", "--take", "reward", "--frames",
                              "200000", "--seed", std::to_string(seed), "--data-dir",
                              data.string()},
                             out);
}

struct Announced {
  int level = 0;
  int money = 0;
  bool any = false;
};

// The last level line the run printed before it died; a line that says its money is not saved
// (the run could not write the store) promises nothing.
Announced LastAnnounced(const fs::path& out) {
  std::ifstream in(out);
  std::string line;
  Announced last;
  constexpr std::string_view kMoney = ", money after ";
  while (std::getline(in, line)) {
    int level = 0, money = 0;
    char result[16] = {};
    const size_t at = line.rfind(kMoney);
    if (at == std::string::npos ||
        std::sscanf(line.c_str(), "level %d: result %15[a-z]", &level, result) != 2 ||
        std::sscanf(line.c_str() + at + kMoney.size(), "%d", &money) != 1 ||
        std::string_view(result) != "win" || line.find(", not saved") != std::string::npos)
      continue;
    last = {level, money, true};
  }
  return last;
}

// Whether the run has ended a level without a win: then no payment is coming to look for.
bool EndedALevelUnpaid(const fs::path& out) {
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    int level = 0;
    char result[16] = {};
    if (std::sscanf(line.c_str(), "level %d: result %15[a-z]", &level, result) == 2 &&
        std::string_view(result) != "win")
      return true;
  }
  return false;
}

// Waits until the run has announced a paid level. Gives up at once when none can come: the run
// has exited (it plays a bounded number of frames) or ended a level without a win; and after a
// minute, however slow the build, rather than at the test's time limit.
bool WaitForAPayment(pid_t child, const fs::path& out, bool& exited) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (LastAnnounced(out).any) return true;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      exited = true;
      return LastAnnounced(out).any;
    }
    if (EndedALevelUnpaid(out)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct Stored {
  int level = -1;
  int money = -1;
  bool recordReads = false;
};

Stored ReadStore(const fs::path& db) {
  Stored stored;
  std::unique_ptr<lp::SqlitePrefs> store = lp::SqlitePrefs::Open(db.string());
  if (!store) return stored;
  lp::Prefs::SetBackend(store.get());
  DataCenter reread;
  reread.Load();
  stored.level = store->GetInt(G::LEVEL).value_or(-1);
  stored.money = reread.GetMoney();
  stored.recordReads = !store->GetString("data_center_unreadable").has_value();
  lp::Prefs::SetBackend(nullptr);
  return stored;
}

TEST(GameCrashTest, KillNineDuringPlayLosesNoAnnouncedCoin) {
  const lp::test::ScratchDir scratch("game_crash");
  ASSERT_TRUE(scratch.Made());
  const fs::path dir(scratch.Path());
  const fs::path data = dir / "data";
  const fs::path out = dir / "out.txt";
  lp::Debug::SetStderrEnabled(false);
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayMs(40, 1500);

  constexpr int kTrials = 10;
  Announced best;  // the most money any run announced so far
  int announcingRuns = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const pid_t child = StartGame(data, out, trial + 1);
    ASSERT_GT(child, 0);
    // Every other run dies only after it has finished a level (however slow the build), so
    // there is always an announced payment to look for; the others die at any moment at all.
    bool exited = false;
    if (trial % 2 == 1 && !WaitForAPayment(child, out, exited)) {
      if (!exited) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
      }
      FAIL() << "the run never paid a level; its output:\n" << std::ifstream(out).rdbuf();
    }
    if (!exited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    const Announced announced = LastAnnounced(out);
    if (announced.any) {
      ++announcingRuns;
      if (announced.money > best.money) best = announced;
    }
    const Stored stored = ReadStore(data / "prefs.db");
    EXPECT_TRUE(stored.recordReads);
    EXPECT_GE(stored.money, best.money);
    if (announced.any) {
      EXPECT_GT(stored.level, announced.level);
    }
  }
  EXPECT_GE(announcingRuns, kTrials / 2);  // the checks above had payments to check
}

// True while a copy of the game holds the data folder's lock.
bool FolderHeld(const fs::path& data) {
  const int fd = ::open((data / "prefs.db.lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);  // lets go of the lock, if it was taken here
  return held;
}

// Two copies of the game on one data folder, started a few milliseconds apart: the first takes
// every win's reward three times over for three levels, the second plays on longer for less.
// The second cannot write while the first runs, and once the first has ended, what it would
// write was worked out from an older store. Both play to their end, or one of them is killed;
// either way the store keeps every coin a copy announced as saved.
TEST(GameCrashTest, TwoCopiesOnOneFolderLoseNoAnnouncedCoin) {
  const lp::test::ScratchDir scratch("two_copies");
  ASSERT_TRUE(scratch.Made());
  const fs::path dir(scratch.Path());
  lp::Debug::SetStderrEnabled(false);
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> delayMs(0, 900);
  const struct {
    const char* name;
    int killed;  // 0: none, 1: the first copy, 2: the second
  } cases[] = {{"both end", 0},
               {"the first is killed", 1},
               {"the second is killed", 2},
               {"the first is killed", 1},
               {"the second is killed", 2}};
  int trial = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", trial " + std::to_string(trial));
    const fs::path data = dir / ("data" + std::to_string(trial++));
    const fs::path firstOut = dir / "first.txt", secondOut = dir / "second.txt";
    const auto run = [&](const char* take, int levels, const fs::path& out) {
      return lp::test::StartGame(
          {"--headless", "--autoplay", "good", "--take", take, "--levels", std::to_string(levels),
           "--frames", "200000", "--seed", "1", "--data-dir", data.string()},
          out);
    };
    const pid_t first = run("triple", 3, firstOut);
    ASSERT_GT(first, 0);
    // The second starts as soon as the first holds the folder, milliseconds later.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!FolderHeld(data) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const pid_t second = run("reward", 6, secondOut);
    ASSERT_GT(second, 0);
    if (c.killed != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      kill(c.killed == 1 ? first : second, SIGKILL);
    }
    for (const pid_t copy : {first, second}) {
      int status = 0;
      waitpid(copy, &status, 0);
    }
    const Stored stored = ReadStore(data / "prefs.db");
    EXPECT_TRUE(stored.recordReads);
    for (const fs::path& out : {firstOut, secondOut}) {
      const Announced announced = LastAnnounced(out);
      EXPECT_GE(stored.money, announced.money) << out.filename();
      if (announced.any) {
        EXPECT_GT(stored.level, announced.level) << out.filename();
      }
    }
  }
}

}  // namespace
