// The analytics event log and the funnel read back from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/analytics/event_log.h"
#include "app/analytics/funnel_report.h"
#include "platform/log.h"

namespace lipchain {
namespace {

// Both tests of this fixture write to one file in the temp directory. The process id in its name
// keeps test programs running side by side apart, and removing it before and after a test keeps
// lines left by an earlier or aborted run out of the counts.
class EventLogTest : public testing::Test {
 protected:
  EventLogTest() {
    path = (std::filesystem::temp_directory_path() /
            ("lipchain_analytics_" + std::to_string(::getpid()) + ".jsonl"))
               .string();
    std::filesystem::remove(path);
  }
  ~EventLogTest() override { std::filesystem::remove(path); }
  // Reads the file afresh on every call, so it can be used while a log still has it open. A line
  // that is not valid JSON makes parse throw and fails the test; a file that is not there gives an
  // empty list.
  std::vector<nlohmann::json> Lines() const {
    std::ifstream in(path);
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::string path;
};

TEST_F(EventLogTest, EachEventIsOneLineOnDiskAsSoonAsItIsSent) {
  EventLog log(path);
  log.Settings().build[0] = "0.1.0(1)";
  log.Initialize();
  log.Progression(lp::ProgressionStatus::Complete, "Level3");
  log.Ad(lp::AdAction::RewardReceived, lp::AdType::RewardedVideo, "3", "Reward_RewardReceived");
  log.Design("Hat_100");
  const auto lines = Lines();  // read while the log is still open
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& line : lines) {
    EXPECT_EQ(line["session"], log.SessionId());
    EXPECT_EQ(line["time"].get<std::string>().size(), 24u);  // 2026-12-23T19:50:01.234Z
  }
  EXPECT_EQ(lines[0]["kind"], "init");
  EXPECT_EQ(lines[0]["build"][0], "0.1.0(1)");
  EXPECT_EQ(lines[1]["kind"], "progression");
  EXPECT_EQ(lines[1]["status"], "complete");
  EXPECT_EQ(lines[1]["progression"], "Level3");
  EXPECT_EQ(lines[2]["action"], "reward_received");
  EXPECT_EQ(lines[2]["adType"], "rewarded_video");
  EXPECT_EQ(lines[2]["adNetwork"], "3");
  EXPECT_EQ(lines[2]["placement"], "Reward_RewardReceived");
  EXPECT_EQ(lines[3]["eventId"], "Hat_100");
}

// The inner scope closes the first log before the second one opens the same path, as two runs of
// the game would. Two lines in the end show that opening appends and does not truncate.
TEST_F(EventLogTest, ALaterSessionAppendsUnderItsOwnIdAndOddTextStaysOneLine) {
  std::string first;
  {
    EventLog log(path);
    first = log.SessionId();
    log.Design("a");
  }
  EventLog log(path);
  // Written raw, the newline would split the record in two and the quotes would end the string
  // early, while \xff is not valid UTF-8. Lines() parsing exactly two records shows that all three
  // were made fit for JSON.
  log.Design("line\nbreak \"quoted\" \xff");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["session"], first);
  EXPECT_NE(lines[1]["session"], first);
}

// Eleven lines go in: three cannot be used (plain text, a kind that is a number, an array), which
// leaves eight events. The ad lines name no level themselves, so the expected rows come from the
// progression line read before them.
TEST(FunnelReport, CountsEachLevelsEventsAndSkipsUnreadableLines) {
  std::istringstream in(
      R"({"session":"s1","kind":"ad","action":"show","adType":"interstitial","adNetwork":"0","placement":"Interstitial"}
{"session":"s1","kind":"progression","status":"complete","progression":"Level1"}
{"session":"s1","kind":"ad","action":"show","adType":"rewarded_video","adNetwork":"1","placement":"AdTriple_Reward"}
{"session":"s1","kind":"ad","action":"clicked","adType":"rewarded_video","adNetwork":"1","placement":"Reward_Onclick"}
{"session":"s1","kind":"ad","action":"reward_received","adType":"rewarded_video","adNetwork":"1","placement":"Reward_RewardReceived"}
not json at all
{"kind": 5}
[1,2,3]
{"session":"s2","kind":"progression","status":"fail","progression":"Level2"}
{"session":"s2","kind":"ad","action":"clicked","adType":"interstitial","adNetwork":"2","placement":"Interstitial_Onclick"}
{"session":"s2","kind":"progression","status":"start","progression":"LevelX"}
)");
  const Funnel f = ReadFunnel(in);
  EXPECT_EQ(f.events, 8);
  EXPECT_EQ(f.malformed, 3);
  EXPECT_EQ(f.sessions.size(), 2u);
  // This show comes before any progression line, so it is counted under level 0.
  EXPECT_EQ(f.levels.at(0).interstitialShows, 1);
  const LevelFunnel& one = f.levels.at(1);
  EXPECT_EQ(one.completes, 1);
  EXPECT_EQ(one.rewardedShows, 1);
  EXPECT_EQ(one.rewardedClicks, 1);
  EXPECT_EQ(one.rewards, 1);
  EXPECT_EQ(f.levels.at(2).fails, 1);
  EXPECT_EQ(f.levels.at(2).interstitialClicks, 1);
  EXPECT_EQ(f.levels.at(-1).starts, 1);  // an unreadable level keeps its own row
  EXPECT_EQ(f.placementShows.at("AdTriple_Reward"), 1);
  std::ostringstream out;
  PrintFunnel(f, out);
  EXPECT_NE(out.str().find("3 unreadable lines skipped"), std::string::npos);
  // The one rewarded show in the input led to one reward, hence 100%.
  EXPECT_NE(out.str().find("rewarded ads watched to the reward: 100%"), std::string::npos);
}

}  // namespace
}  // namespace lipchain
