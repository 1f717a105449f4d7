// The levels played through the whole game: steering well wins every one of them within 30 to
// 60 s; steering carelessly, never steering or holding the finger at either edge loses each (an
// infected member reaches the finish); the runner and its heart counter stay in view throughout.
// A failure names the level and the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/level_check.h"
#include "app/options.h"
#include "nlohmann/json.hpp"
#include "platform/log.h"
#include "support/scratch_dir.h"

namespace {

struct Played {
  std::string onScreen;  // "on screen 9:16 100.0% 9:19.5 100.0%"
};

constexpr const char* kAlwaysInView = "on screen 9:16 100.0% 9:19.5 100.0%";

// `style` is a bot's, or empty for the scripted finger `drag`.
Played Play(int level, const std::string& style, const std::string& drag = "",
            int frames = 60 * 80) {
  lp::test::ScratchDir dir("bot_" + style + std::to_string(level));
  EXPECT_TRUE(dir.Made());
  lipchain::Options options;
  options.headless = true;
  options.level = level;
  options.frames = frames;  // by default the longest careless run and its finale, with a margin
  options.assetDir = LIPCHAIN_ASSET_DIR;
  options.dataDir = dir.Path();
  options.seed = 1;
  options.seedGiven = true;
  options.ads = "off";
  options.autoplay = style;
  options.drag = drag;
  std::ostringstream out;
  lp::Debug::SetStderrEnabled(false);
  EXPECT_EQ(lipchain::RunHeadless(options, out), 0);
  lp::Debug::SetStderrEnabled(true);
  Played played;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    if (const size_t at = line.find("on screen"); at != std::string::npos)
      played.onScreen = line.substr(at);
  return played;
}

// The game's headless entry point given these options and its data in `dir`, as the command line
// runs it; gives back what it printed.
std::string RunGame(std::vector<std::string> args, const std::string& dir) {
  args.insert(args.end(), {"--data-dir", dir, "--assets", LIPCHAIN_ASSET_DIR});
  std::string error;
  const std::optional<lipchain::Options> options = lipchain::ParseOptions(args, error);
  EXPECT_TRUE(options) << error;
  if (!options) return "";
  std::ostringstream out;
  lp::Debug::SetStderrEnabled(false);
  EXPECT_EQ(lipchain::RunHeadless(*options, out), 0);
  lp::Debug::SetStderrEnabled(true);
  return out.str();
}

// Every level asks for steering: the hand-made ones, the first thirty made from their number
// and some far out are won by the good bot in 30 to 60 s and lost by the careless bot, by a
// finger that never touches the screen and by one held at either edge, with the runner in view
// all along. Five plays a level: in parts, each well inside a test's time limit under the
// thread sanitizer.
class FairChoices : public testing::TestWithParam<std::vector<int>> {};

TEST_P(FairChoices, EveryLevelIsWonByCareAndLostWithoutIt) {
  for (int level : GetParam()) {
    const std::vector<std::string> problems = lipchain::CheckPlayed(level, LIPCHAIN_ASSET_DIR);
    for (const std::string& problem : problems)
      ADD_FAILURE() << "level " << level << ": " << problem;
  }
}

std::vector<int> Range(int from, int to) {
  std::vector<int> levels;
  for (int level = from; level <= to; ++level) levels.push_back(level);
  return levels;
}

INSTANTIATE_TEST_SUITE_P(HandMade, FairChoices, testing::Values(Range(1, 6)));
INSTANTIATE_TEST_SUITE_P(Generated, FairChoices,
                         testing::Values(Range(7, 14), Range(15, 21), Range(22, 29), Range(30, 36),
                                         std::vector<int>{50, 57, 1000, 5000}));

// Level 1 as it was before its edges were covered: bad water only within its lane, no kerb.
// The road's edges are then lanes with nothing on them, and a finger held at either edge wins.
void BareTheEdges(const std::filesystem::path& file) {
  nlohmann::json track = nlohmann::json::parse(std::ifstream(file));
  for (nlohmann::json& group : track["children"]) {
    if (group["name"] != "Waters") continue;
    nlohmann::json kept = nlohmann::json::array();
    for (nlohmann::json& water : group["children"]) {
      const std::string name = water["name"];
      if (name.rfind("Kerb", 0) == 0) continue;
      nlohmann::json& offset = water["along"]["offset"];
      if (name.rfind("BadWater", 0) == 0 && std::abs(offset.get<double>()) > 3) {
        offset = offset.get<double>() > 0 ? 3.0 : -3.0;
        water["scale"][0] = 0.65;  // 2.6 m, as wide as its lane
      }
      kept.push_back(water);
    }
    group["children"] = kept;
  }
  std::ofstream(file) << track.dump(1);
}

TEST(BotLevels, TheFairnessCheckCatchesAFingerHeldAtABareEdge) {
  lp::test::ScratchDir scratch("bare_edges");
  ASSERT_TRUE(scratch.Made());
  const std::filesystem::path assets = std::filesystem::path(scratch.Path()) / "assets";
  std::filesystem::copy(LIPCHAIN_ASSET_DIR, assets, std::filesystem::copy_options::recursive);
  BareTheEdges(assets / "level" / "path1.json");
  const std::vector<std::string> problems = lipchain::CheckPlayed(1, assets.string());
  for (const char* side : {"left", "right"}) {
    const std::string says = std::string("a finger held at the ") + side + " edge won";
    const bool found = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
      return p.find(says) != std::string::npos;
    });
    EXPECT_TRUE(found) << says;
  }
  for (const std::string& problem : problems)
    EXPECT_NE(problem.find("edge won"), std::string::npos) << "only the edges: " << problem;
}

// A finger held at either edge steers the runner to the edge of the road: the camera keeps it
// and its heart counter in view on every level, on a 9:16 screen and on a narrow 9:19.5 one.
TEST(BotLevels, AFingerHeldHardLeftOrRightNeverTakesTheRunnerOutOfView) {
  const struct {
    const char* name;
    const char* drag;  // pixels of the default 540x960 window
  } fingers[] = {{"hard left", "0.1:539,300;0.6:0,300;60:0,300"},
                 {"hard right", "0.1:0,300;0.6:539,300;60:539,300"}};
  for (int level = 1; level <= 6; ++level)
    for (const auto& finger : fingers) {
      SCOPED_TRACE("level " + std::to_string(level) + ", " + finger.name);
      EXPECT_EQ(Play(level, "", finger.drag, 60 * 40).onScreen, kAlwaysInView);
    }
}

// A flick moves the point the heart counter follows at once, while the runner eases after it:
// flicked across the whole screen and back, the counter stays near enough for the view to hold
// both (level 50's first seconds leave the road clear for it).
TEST(BotLevels, AFingerFlickedAcrossTheScreenKeepsRunnerAndCounterInView) {
  const char* flicks =
      "0.1:270,300;2:270,300;2.05:0,300;4:0,300;4.1:539,300;6:539,300;"
      "6.1:0,300;60:0,300";
  EXPECT_EQ(Play(50, "", flicks, 60 * 12).onScreen, kAlwaysInView);
}

// Level after level in one process: each new play scene's objects are looked at afresh (a new
// controller may sit where the last one was), and the win panel's reward is taken.
TEST(BotLevels, GoodBotPlaysTheSixLevelsInARowTakingEachReward) {
  lp::test::ScratchDir dir("bot_row");
  ASSERT_TRUE(dir.Made());
  const std::string out = RunGame({"--headless", "--level", "1", "--levels", "6", "--frames",
                                   "40000", "--autoplay", "good", "--ads", "off", "--seed", "1"},
                                  dir.Path());
  for (int level = 1; level <= 6; ++level) {
    const std::string line = "level " + std::to_string(level) + ": result win, chain ";
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
  EXPECT_EQ(out.find("result fail"), std::string::npos) << out;
}

// A level made from its number is a level like any other: --level stores it, the run names its
// track, the tripled win is reported to analytics under its number and the next number is
// stored and played on its own track.
TEST(BotLevels, AGeneratedLevelKeepsItsNumberThroughTheRun) {
  lp::test::ScratchDir scratch("bot_57");
  ASSERT_TRUE(scratch.Made());
  const std::string& dir = scratch.Path();
  const std::string out = RunGame({"--headless", "--level", "57", "--levels", "1", "--frames",
                                   "9000", "--autoplay", "good", "--take", "triple", "--seed", "1"},
                                  dir);
  std::ifstream events(dir + "/analytics.jsonl");
  const std::string analytics((std::istreambuf_iterator<char>(events)), {});
  EXPECT_NE(out.find("level 57: result win"), std::string::npos) << out;
  EXPECT_NE(analytics.find("\"progression\":\"Level57\""), std::string::npos) << analytics;
  EXPECT_NE(out.find("level 58\ntrack generated/level58"), std::string::npos) << out;
}

TEST(BotLevels, AutoplayOptionTakesOnlyItsTwoStyles) {
  std::string error;
  EXPECT_TRUE(lipchain::ParseOptions({"--autoplay", "good"}, error));
  EXPECT_TRUE(lipchain::ParseOptions({"--autoplay", "careless"}, error));
  for (const char* bad : {"perfect", ""}) {
    EXPECT_FALSE(lipchain::ParseOptions({"--autoplay", bad}, error)) << bad;
    EXPECT_NE(error.find("--autoplay"), std::string::npos) << error;
  }
  EXPECT_FALSE(lipchain::ParseOptions({"--autoplay"}, error));
}

}  // namespace
