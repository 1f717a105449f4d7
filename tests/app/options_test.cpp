// The command line as every mode reads it: the level asked for is the level played, and a
// screenshot without --frames is the start screen.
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string error;
    EXPECT_FALSE(lipchain::ParseOptions(c.args, error));
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  EXPECT_TRUE(lipchain::ParseOptions({"--frames", "1", "--height", "16"}, error)) << error;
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

}  // namespace
