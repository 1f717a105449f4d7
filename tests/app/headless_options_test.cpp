// The command line: the headless button presses and tap scripts are checked before a run starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/drag_script.h"
#include "app/options.h"

namespace {

using lipchain::Options;
using lipchain::ParseOptions;

// The list is taken by value so that a test can write it in braces at the call; the error text
// lands in the caller's string.
std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
  return ParseOptions(args, error);
}

// One error string serves all the calls, so its text is read straight after the refusal that wrote
// it.
TEST(Options, TakeAcceptsTheFourChoicesOnly) {
  std::string error;
  for (const char* choice : {"reward", "triple", "retry", "skip"}) {
    const std::optional<Options> o = Parse({"--headless", "--take", choice}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->take, choice);
  }
  EXPECT_FALSE(Parse({"--take", "everything"}, error));
  EXPECT_NE(error.find("not a choice: everything"), std::string::npos);
  EXPECT_FALSE(Parse({"--take"}, error));
  EXPECT_FALSE(Parse({"--levels", "0"}, error));
  EXPECT_FALSE(Parse({"--panel", "market"}, error));
}

// The option may be repeated, and each value is appended: buying before equipping stays in that
// order. The refused values are a purchase without an item, an unknown verb, a verb without its
// colon, and nothing.
TEST(Options, ShopCommandsAreListBuyAndEquipInTheOrderGiven) {
  std::string error;
  const std::optional<Options> o =
      Parse({"--shop", "buy:mint", "--shop", "equip:mint", "--shop", "list"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->shop, (std::vector<std::string>{"buy:mint", "equip:mint", "list"}));
  for (const char* bad : {"buy:", "sell:mint", "equip", ""}) {
    EXPECT_FALSE(Parse({"--shop", bad}, error)) << bad;
    EXPECT_NE(error.find("--shop: expected list"), std::string::npos) << bad;
  }
}

// The same line without --panel plans for the start screen; naming a panel turns both flags round.
TEST(Options, APanelScreenshotOpensItWhereARunWouldStart) {
  std::string error;
  const std::optional<Options> o = Parse({"--screenshot", "a.png", "--panel", "win"}, error);
  ASSERT_TRUE(o) << error;
  const lipchain::ScreenshotPlan plan = lipchain::PlanScreenshot(*o);
  EXPECT_TRUE(plan.startRun);
  EXPECT_FALSE(plan.untilStartScreen);
}

TEST(Options, HelpNamesTheHeadlessButtonPresses) {
  const std::string help = lipchain::HelpText();
  for (const char* option : {"--take", "--taps", "--levels", "--panel"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

// Feed runs before BeginFrame, so a press put in at time t is among the touches read for that same
// frame.
TEST(TapScript, TapsArePressAndReleaseInTwoFramesAtTheirTimes) {
  std::string error;
  std::optional<lipchain::TapScript> taps =
      lipchain::TapScript::Parse("0.5:100,200;0.5:300,400", error);
  ASSERT_TRUE(taps) << error;
  lp::InputState input;
  auto frame = [&](double t) {
    taps->Feed(t, input);
    input.BeginFrame();
    return input.Touches();
  };
  EXPECT_TRUE(frame(0.4).empty());
  std::vector<lp::Touch> touches = frame(0.5);
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, lp::TouchPhase::Began);
  EXPECT_EQ(touches[0].position, glm::vec2(100, 200));
  // By 0.52 the second tap is overdue, yet this frame carries the first tap's release alone.
  touches = frame(0.52);
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, lp::TouchPhase::Ended);
  touches = frame(0.53);  // the second tap at the same time follows once the finger is up
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].position, glm::vec2(300, 400));
  // A tap needs both coordinates, and times may repeat but not go back.
  EXPECT_FALSE(lipchain::TapScript::Parse("1:2", error));
  EXPECT_FALSE(lipchain::TapScript::Parse("2:1,1;1:1,1", error));
}

}  // namespace
