// Input translation: which callback fires for touches and the mouse, and what UI presses do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RockerPanel.h"
#include "core/UserInput.h"
#include "platform/ui_rect.h"
#include "support/engine_fixture.h"

namespace {

class UserInputTest : public lp::test::EngineFixture {
 protected:
  UserInputTest()
      : input([this](glm::vec2 p) { Note("start", p); }, [this](glm::vec2 p) { Note("move", p); },
              [this](glm::vec2 p) { Note("stay", p); }, [this](glm::vec2 p) { Note("end", p); }) {}

  void Note(const char* what, glm::vec2 p) {
    calls.push_back(std::string(what) + "@" + std::to_string(int(p.x)) + "," +
                    std::to_string(int(p.y)));
  }
  // One frame: publish the queued input, then poll like the flow controller does.
  std::vector<std::string> Poll() {
    calls.clear();
    Step();
    input.UserControl();
    return calls;
  }
  // A UI button covering the bottom-left 200x200 pixels of the screen.
  void AddButtonArea() {
    lp::SceneObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<lp::RectTransform>();
    canvas->AddComponent<lp::Canvas>()->referenceResolution = {1080, 1920};
    lp::SceneObject* button = engine().CreateObject("Button", &canvas->GetTransform());
    auto* rect = button->AddComponent<lp::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0, 0};
    rect->sizeDelta = {200, 200};
    rect->raycastTarget = true;
    rect->SetAnchoredPosition({0, 0});
    buttonObject = button;
  }

  UserInput input;
  std::vector<std::string> calls;
  lp::SceneObject* buttonObject = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(UserInputTest, TouchPhasesMapToCallbacksAndOnlyTheFirstFingerCounts) {
  engine().Input().FingerDown(0, {500, 600});
  EXPECT_EQ(Poll(), Calls{"start@500,600"});
  engine().Input().FingerDown(1, {900, 900});  // a second finger never steers
  engine().Input().FingerMove(0, {520, 600});
  EXPECT_EQ(Poll(), Calls{"move@520,600"});
  EXPECT_EQ(Poll(), Calls{"stay@520,600"});
  engine().Input().FingerMove(1, {950, 900});
  EXPECT_EQ(Poll(), Calls{"stay@520,600"});
  engine().Input().FingerUp(0, {530, 600});
  EXPECT_EQ(Poll(), Calls{"end@530,600"});
}

// The finger left on the screen when the first lifts is already down: it starts as a new press
// (the runner's offset is measured from a press's start), whether it rests or moves.
TEST_F(UserInputTest, AFingerBecomingTheFirstStartsAsANewPress) {
  for (const bool moves : {false, true}) {
    SCOPED_TRACE(moves ? "moving" : "resting");
    engine().Input().FingerDown(0, {500, 600});
    engine().Input().FingerDown(1, {900, 900});
    EXPECT_EQ(Poll(), Calls{"start@500,600"});
    engine().Input().FingerUp(0, {500, 600});
    EXPECT_EQ(Poll(), Calls{"end@500,600"});
    if (moves) engine().Input().FingerMove(1, {910, 900});
    EXPECT_EQ(Poll(), Calls{moves ? "start@910,900" : "start@900,900"});
    engine().Input().FingerMove(1, {950, 900});
    EXPECT_EQ(Poll(), Calls{"move@950,900"});
    engine().Input().FingerUp(1, {950, 900});
    EXPECT_EQ(Poll(), Calls{"end@950,900"});
    Poll();
  }
}

TEST_F(UserInputTest, CancelledTouchReportsNothing) {
  engine().Input().FingerDown(0, {500, 600});
  Poll();
  engine().Input().FingerCancel(0);
  EXPECT_EQ(Poll(), Calls{});
}

TEST_F(UserInputTest, TouchOnUiElementIsIgnoredWhileOverIt) {
  AddButtonArea();
  engine().Input().FingerDown(0, {50, 50});
  EXPECT_EQ(Poll(), Calls{});
  engine().Input().FingerMove(0, {60, 60});
  EXPECT_EQ(Poll(), Calls{});
  engine().Input().FingerMove(0, {500, 500});  // off the button: reported again
  EXPECT_EQ(Poll(), Calls{"move@500,500"});
  buttonObject->SetActive(false);
  engine().Input().FingerMove(0, {50, 50});
  EXPECT_EQ(Poll(), Calls{"move@50,50"}) << "an inactive element takes no input";
}

TEST_F(UserInputTest, MouseStartsThenMovesOrStaysByThreshold) {
  auto& in = engine().Input();
  in.MouseMove({100, 100});
  in.MouseButton(0, true);
  // First poll of a press: start, then move (prevPos was the origin).
  EXPECT_EQ(Poll(), (Calls{"start@100,100", "move@100,100"}));
  EXPECT_EQ(Poll(), Calls{"stay@100,100"});
  in.MouseMove({100.5f, 100});
  EXPECT_EQ(Poll(), Calls{"stay@100,100"}) << "under a pixel is stationary";
  in.MouseMove({101.5f, 100});
  EXPECT_EQ(Poll(), Calls{"move@101,100"}) << "exactly one pixel is a move";
  in.MouseButton(0, false);
  EXPECT_EQ(Poll(), Calls{"end@101,100"});
  EXPECT_FALSE(input.moving);
}

TEST_F(UserInputTest, MouseReleaseOverUiKeepsThePressGoing) {
  AddButtonArea();
  auto& in = engine().Input();
  in.MouseMove({500, 500});
  in.MouseButton(0, true);
  Poll();
  in.MouseMove({50, 50});
  in.MouseButton(0, false);
  EXPECT_EQ(Poll(), Calls{}) << "released over the button";
  EXPECT_TRUE(input.moving);
  in.MouseMove({600, 500});
  in.MouseButton(0, true);
  EXPECT_EQ(Poll(), Calls{"move@600,500"}) << "the next press reports no start";
}

// Over a UI element the mouse steers nothing, but its position is still tracked: coming back
// from the button to where it was is a move, not a stay.
TEST_F(UserInputTest, MouseOverUiReportsNothingButIsStillTracked) {
  AddButtonArea();
  auto& in = engine().Input();
  in.MouseMove({50, 50});
  in.MouseButton(0, true);
  EXPECT_EQ(Poll(), Calls{}) << "a press on the button";
  EXPECT_FALSE(input.moving);
  in.MouseMove({500, 500});
  EXPECT_EQ(Poll(), (Calls{"start@500,500", "move@500,500"}));
  in.MouseMove({50, 50});
  EXPECT_EQ(Poll(), Calls{});
  in.MouseMove({500, 500});
  EXPECT_EQ(Poll(), Calls{"move@500,500"});
}

class RockerPanelTest : public lp::test::EngineFixture {
 protected:
  void SetUp() override {
    lp::SceneObject* canvas = engine().CreateObject("Canvas");
    canvas->AddComponent<lp::RectTransform>();
    canvas->AddComponent<lp::Canvas>();
    lp::SceneObject* holder = engine().CreateObject("Rocker", &canvas->GetTransform());
    holder->AddComponent<lp::RectTransform>();
    panel = engine().CreateObject("Panel", &holder->GetTransform());
    panel->AddComponent<lp::RectTransform>();
    lp::SceneObject* pad = engine().CreateObject("Pad", &panel->GetTransform());
    padRect = pad->AddComponent<lp::RectTransform>();
    padRect->sizeDelta = {200, 200};
    lp::SceneObject* knob = engine().CreateObject("Knob", &pad->GetTransform());
    knobRect = knob->AddComponent<lp::RectTransform>();
    knobRect->sizeDelta = {80, 80};
    rocker = holder->AddComponent<RockerPanel>();
    rocker->panel = panel;
    rocker->rocker = knobRect;
    rocker->rockerBg = padRect;
    panel->SetActive(false);
    Step();
  }
  lp::SceneObject* panel = nullptr;
  lp::RectTransform* padRect = nullptr;
  lp::RectTransform* knobRect = nullptr;
  RockerPanel* rocker = nullptr;
};

TEST_F(RockerPanelTest, PadAppearsUnderTheFingerAndHides) {
  EXPECT_FLOAT_EQ(rocker->radius, 100.0f);
  rocker->SetRockerBgPos({300, 400});
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_FLOAT_EQ(padRect->GetTransform().Position().x, 300.0f);
  EXPECT_FLOAT_EQ(padRect->GetTransform().Position().y, 400.0f);
  rocker->HideRocker();
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_TRUE(rocker->Owner().ActiveSelf());
}

TEST_F(RockerPanelTest, SwitchedOffJoystickFollowsTheFingerUnseen) {
  rocker->isActive = false;
  rocker->Owner().SetActive(false);
  rocker->SetRockerBgPos({300, 400});
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FLOAT_EQ(padRect->GetTransform().Position().x, 300.0f) << "the pad still moves";
  rocker->ShowRocker();
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_TRUE(rocker->Owner().ActiveSelf()) << "showing or hiding wakes the joystick's object";
}

TEST_F(RockerPanelTest, KnobIsClampedToAHundredUnits) {
  rocker->SetRockerBgPos({300, 400});
  const float scale = padRect->GetTransform().LossyScale().x;  // pixels per layout unit
  const struct {
    glm::vec2 finger;
    glm::vec2 expected;  // anchored position, layout units
  } cases[] = {
      {{300 + 300 * scale, 400}, {100, 0}},  // 300 units away: pulled back to 100
      {{300, 400 - 300 * scale}, {0, -100}},
      {{300 + 60 * scale, 400 + 40 * scale}, {60, 40}},  // inside: stays under the finger
  };
  for (const auto& c : cases) {
    rocker->SetRockerPos(c.finger);
    EXPECT_NEAR(knobRect->AnchoredPosition().x, c.expected.x, 1e-3) << c.finger.x;
    EXPECT_NEAR(knobRect->AnchoredPosition().y, c.expected.y, 1e-3) << c.finger.y;
  }
}

// The knob's reach is a fixed 100 units whatever the pad's size: past the pad's radius it is
// pulled back to 100, inside the radius it stays under the finger.
TEST_F(RockerPanelTest, KnobReachStaysAHundredUnitsOnALargerPad) {
  padRect->sizeDelta = {300, 300};
  rocker->Start();
  ASSERT_FLOAT_EQ(rocker->radius, 150.0f);
  rocker->SetRockerBgPos({300, 400});
  const float scale = padRect->GetTransform().LossyScale().x;
  const struct {
    float away;      // layout units from the pad's centre
    float expected;  // where the knob ends
  } cases[] = {{300, 100}, {160, 100}, {120, 120}};
  for (const auto& c : cases) {
    rocker->SetRockerPos({300 + c.away * scale, 400});
    EXPECT_NEAR(knobRect->AnchoredPosition().x, c.expected, 1e-3) << c.away;
  }
}

}  // namespace
