// The command line as every mode reads it: the level asked for is the level played, and a
// screenshot without --frames is the start screen. And the session around a run: what it keeps.
#include "app/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/session.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/scratch_dir.h"
#include "vocab/GameKeys.h"

namespace {

lipchain::Options Parse(const std::vector<std::string>& args) {
  std::string error;
  std::optional<lipchain::Options> options = lipchain::ParseOptions(args, error);
  EXPECT_TRUE(options) << error;
  return options.value_or(lipchain::Options{});
}

// --check-levels takes an optional range of levels to play; --map a level and a file.
TEST(LevelOptions, CheckRangesAndMapsAreReadOrRefused) {
  const struct {
    std::vector<std::string> args;
    int from, to, map;
    bool headless;
  } good[] = {
      {{"--check-levels"}, 0, 0, 0, false},
      {{"--check-levels", "1-500"}, 1, 500, 0, false},
      {{"--check-levels", "50"}, 50, 50, 0, false},
      {{"--check-levels", "--headless"}, 0, 0, 0, true},
      {{"--map", "1000", "plan.png"}, 0, 0, 1000, false},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const lipchain::Options o = Parse(c.args);
    EXPECT_EQ(o.checkFrom, c.from);
    EXPECT_EQ(o.checkTo, c.to);
    EXPECT_EQ(o.mapLevel, c.map);
    EXPECT_EQ(o.headless, c.headless);
  }
  EXPECT_EQ(Parse({"--map", "7", "plan.png"}).mapFile, "plan.png");
  const std::vector<std::string> bad[] = {{"--check-levels", "5-3"},  {"--check-levels", "0-9"},
                                          {"--check-levels", "a-b"},  {"--check-levels", "7-"},
                                          {"--map", "0", "plan.png"}, {"--map", "5"}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(lipchain::ParseOptions(args, error)) << testing::PrintToString(args);
    EXPECT_NE(error.find(args[0]), std::string::npos) << error;
  }
}

TEST(ScreenshotPlan, StartScreenUnlessAFrameOfTheRunIsAskedFor) {
  const struct {
    std::vector<std::string> args;
    int frames;
    bool startRun, untilStartScreen;
  } cases[] = {
      {{"--screenshot", "a.png"}, 600, false, true},
      {{"--screenshot", "a.png", "--level", "3"}, 600, false, true},
      {{"--screenshot", "a.png", "--frames", "330"}, 330, true, false},
      {{"--screenshot", "a.png", "--frames", "1"}, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const lipchain::ScreenshotPlan plan = lipchain::PlanScreenshot(Parse(c.args));
    EXPECT_EQ(plan.frames, c.frames);
    EXPECT_EQ(plan.startRun, c.startRun);
    EXPECT_EQ(plan.untilStartScreen, c.untilStartScreen);
  }
}

// A value that cannot be used is refused with a message saying what would do, rather than
// taken as the default or run into a failure further on.
TEST(Options, UnusableValuesAreRefusedWithWhatWouldDo) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--data-dir", ""}, "--data-dir: needs a folder, not an empty value"},
      {{"--assets", ""}, "--assets: needs a folder, not an empty value"},
      {{"--screenshot", ""}, "--screenshot: needs a file name, not an empty value"},
      {{"--headless", "--frames", "0"}, "--frames: at least 1 frame, not 0"},
      {{"--height", "2"}, "--height: at least 16 pixels, not 2"},
      {{"--width", "-3"}, "--width: at least 16 pixels, not -3"},
      {{"--height", "tall"}, "--height: not a valid number: tall"},
      {{"--autoplay", "best"}, "--autoplay: expected good or careless, not best"},
      {{"--ads", "full"}, "--ads: expected fill, nofill, fail-show, slow or off, not full"},
      {{"--region", "EU"}, "--region: expected eu or other, not EU"},
      {{"--consent", ""}, "--consent: expected accept or decline, not "},
      {{"--consent"}, "--consent needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string error;
    EXPECT_FALSE(lipchain::ParseOptions(c.args, error));
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  EXPECT_TRUE(lipchain::ParseOptions({"--frames", "1", "--height", "16"}, error)) << error;
  const auto chosen = lipchain::ParseOptions(
      {"--autoplay", "careless", "--ads", "off", "--region", "eu", "--consent", "decline"}, error);
  ASSERT_TRUE(chosen) << error;
  EXPECT_EQ(chosen->autoplay, "careless");
  EXPECT_EQ(chosen->ads, "off");
  EXPECT_EQ(chosen->region, "eu");
  EXPECT_EQ(chosen->consent, "decline");
}

// The window, the screenshot and the headless run all start from a session; the level is
// stored there, before any play scene reads it, and it is on disk for the next start.
TEST(SessionLevel, LevelOptionIsStoredForEveryMode) {
  const lp::test::ScratchDir scratch("session");
  ASSERT_TRUE(scratch.Made());
  const std::string& dir = scratch.Path();
  lp::Debug::SetStderrEnabled(false);
  {
    lipchain::Session session(Parse({"--level", "4", "--data-dir", dir}));
    EXPECT_EQ(lp::Prefs::GetInt(GameKeys::LEVEL, 0), 4);
  }
  {
    lipchain::Session session(Parse({"--data-dir", dir}));
    EXPECT_EQ(lp::Prefs::GetInt(GameKeys::LEVEL, 0), 4) << "the level was not saved";
  }
  lp::Debug::SetStderrEnabled(true);
}

// Closing the window ends the process without taking the scene apart: a change made just
// before (a payment, the level reached) must still be on disk for the next start.
TEST(SessionExit, AQuickExitKeepsTheLastChange) {
  const lp::test::ScratchDir scratch("session_exit");
  ASSERT_TRUE(scratch.Made());
  const std::string& dir = scratch.Path();
  lp::Debug::SetStderrEnabled(false);
  EXPECT_EXIT(
      {
        lipchain::Session session(Parse({"--data-dir", dir, "--ads", "off"}));
        lp::Prefs::SetInt(GameKeys::LEVEL, 5);  // changed, not saved
        session.ExitNow(3);
      },
      testing::ExitedWithCode(3), "");
  {
    lipchain::Session session(Parse({"--data-dir", dir, "--ads", "off"}));
    EXPECT_EQ(lp::Prefs::GetInt(GameKeys::LEVEL, 0), 5) << "the change was lost at the exit";
  }
  lp::Debug::SetStderrEnabled(true);
}

}  // namespace
