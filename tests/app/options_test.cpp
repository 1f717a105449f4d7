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
