// Input: touch phases across frames, mouse buttons this frame, and the pointer-over-UI test
// against rectangles under a canvas.
#include "platform/input.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/ui_rect.h"
#include "support/engine_fixture.h"

namespace {

using lp::TouchPhase;

// The fixture feeds raw finger and mouse events into the engine's input state and then reads back
// what a frame shows of them. An event sent through In() is looked at after the next Step(), so
// the tests follow a pattern of send, step, check. The derived fixture further down adds a canvas
// and a button and asks, after such a step, whether a pointer lies over the button.
class InputTest : public lp::test::EngineFixture {
 protected:
  lp::InputState& In() { return engine().Input(); }
  // The phase of a finger this frame, or -1 when it has no touch.
  int Phase(int finger) {
    // The search goes by fingerId because a touch's index in the list need not equal its finger
    // number: finger 3 alone sits at index 0.
    for (const lp::Touch& t : In().Touches())
      if (t.fingerId == finger) return static_cast<int>(t.phase);
    return -1;
  }
};

constexpr int P(TouchPhase p) { return static_cast<int>(p); }

// Each Step() moves the touch on by one frame. Began and Moved last one frame and fall back to
// Stationary without a new event, while Ended and Canceled stay visible for one frame before the
// touch disappears.
TEST_F(InputTest, TouchPhasesAcrossFrames) {
  In().FingerDown(3, {10, 20});
  Step();
  EXPECT_EQ(Phase(3), P(TouchPhase::Began));
  EXPECT_EQ(lp::Input::TouchCount(), 1);
  EXPECT_EQ(lp::Input::GetTouch(0).position, glm::vec2(10, 20));
  Step();
  EXPECT_EQ(Phase(3), P(TouchPhase::Stationary));
  In().FingerMove(3, {15, 25});
  Step();
  EXPECT_EQ(Phase(3), P(TouchPhase::Moved));
  EXPECT_EQ(lp::Input::GetTouch(0).position, glm::vec2(15, 25));
  Step();
  EXPECT_EQ(Phase(3), P(TouchPhase::Stationary));
  // The lift carries its own position, and the Ended touch must report that one, (16, 26), rather
  // than the last move's (15, 25).
  In().FingerUp(3, {16, 26});
  Step();
  EXPECT_EQ(Phase(3), P(TouchPhase::Ended));
  EXPECT_EQ(lp::Input::GetTouch(0).position, glm::vec2(16, 26));
  Step();
  EXPECT_EQ(Phase(3), -1);

  In().FingerDown(4, {1, 1});
  Step();
  In().FingerCancel(4);
  Step();
  EXPECT_EQ(Phase(4), P(TouchPhase::Canceled));
  Step();
  EXPECT_EQ(lp::Input::TouchCount(), 0);
}

// Down, move and up all arrive before one frame. The down gets the first frame and the up is held
// back to the second, where the touch stands at the lift position (7, 7); the move in between gets
// no Moved frame of its own.
TEST_F(InputTest, QuickTapStillGetsAFrameWithBegan) {
  In().FingerDown(1, {5, 5});
  In().FingerMove(1, {6, 6});
  In().FingerUp(1, {7, 7});
  Step();
  EXPECT_EQ(Phase(1), P(TouchPhase::Began));
  Step();
  EXPECT_EQ(Phase(1), P(TouchPhase::Ended));
  EXPECT_EQ(lp::Input::GetTouch(0).position, glm::vec2(7, 7));
  Step();
  EXPECT_EQ(Phase(1), -1);
}

TEST_F(InputTest, FingerLiftedAndPutBackBetweenTwoFramesIsANewTouch) {
  In().FingerDown(1, {5, 5});
  // Two frames take the finger past Began, so the lift below can be reported in the very next
  // frame.
  Step(2);
  In().FingerUp(1, {5, 5});
  // Both touches use finger 1, so they cannot share a frame: the old one shows Ended first, and
  // the new one waits a frame for its Began at (50, 50).
  In().FingerDown(1, {50, 50});
  Step();
  EXPECT_EQ(Phase(1), P(TouchPhase::Ended));
  Step();
  EXPECT_EQ(Phase(1), P(TouchPhase::Began));
  EXPECT_EQ(lp::Input::GetTouch(0).position, glm::vec2(50, 50));
}

TEST_F(InputTest, TwoFingersKeepTheirOwnPhases) {
  In().FingerDown(0, {1, 1});
  Step();
  In().FingerDown(1, {2, 2});
  // Finger 0 moves after finger 1 went down, yet each event must change just the finger it names.
  In().FingerMove(0, {3, 3});
  Step();
  EXPECT_EQ(Phase(0), P(TouchPhase::Moved));
  EXPECT_EQ(Phase(1), P(TouchPhase::Began));
}

// GetMouseButton follows the held state, while the Down and Up queries report the change and must
// be false again one frame later.
TEST_F(InputTest, MouseButtonsWentDownOrUpThisFrameOnly) {
  In().MouseMove({100, 200});
  In().MouseButton(0, true);
  Step();
  EXPECT_TRUE(lp::Input::GetMouseButtonDown(0));
  EXPECT_TRUE(lp::Input::GetMouseButton(0));
  EXPECT_FALSE(lp::Input::GetMouseButtonUp(0));
  EXPECT_EQ(lp::Input::MousePosition(), glm::vec3(100, 200, 0));
  Step();
  EXPECT_FALSE(lp::Input::GetMouseButtonDown(0));
  EXPECT_TRUE(lp::Input::GetMouseButton(0));
  In().MouseButton(0, false);
  Step();
  EXPECT_TRUE(lp::Input::GetMouseButtonUp(0));
  EXPECT_FALSE(lp::Input::GetMouseButton(0));
  Step();
  EXPECT_FALSE(lp::Input::GetMouseButtonUp(0));
  // A click inside one frame still shows both edges.
  In().MouseButton(1, true);
  In().MouseButton(1, false);
  Step();
  EXPECT_TRUE(lp::Input::GetMouseButtonDown(1));
  EXPECT_TRUE(lp::Input::GetMouseButtonUp(1));
  EXPECT_FALSE(lp::Input::GetMouseButtonDown(7));  // out of range is just "no"
}

class PointerOverUiTest : public InputTest {
 protected:
  // A canvas for a half-size screen, with a 200x100 button centred 300 reference pixels above
  // the middle (so on screen: 100x50 pixels centred at (270, 630)).
  PointerOverUiTest() {
    engine().SetScreenSize(540, 960);
    canvasObject = engine().CreateObject("Canvas");
    canvasObject->AddComponent<lp::RectTransform>();
    canvasObject->AddComponent<lp::Canvas>();
    button = engine().CreateObject("Button", &canvasObject->GetTransform());
    rect = button->AddComponent<lp::RectTransform>();
    rect->sizeDelta = {200, 100};
    rect->raycastTarget = true;
    rect->SetAnchoredPosition({0, 300});
    Step();
  }
  // Each call spends a whole frame, so changes made to the scene before it are in effect when the
  // question is asked. Without an argument the question is about the mouse.
  bool OverAt(glm::vec2 point) {
    In().MouseMove(point);
    Step();
    return lp::EventSystem::IsPointerOverUIElement();
  }
  lp::SceneObject* canvasObject;
  lp::SceneObject* button;
  lp::RectTransform* rect;
};

TEST_F(PointerOverUiTest, HitsTheRectangleWhereTheCanvasPutsItOnScreen) {
  struct Case {
    glm::vec2 point;
    bool over;
  };
  // The button covers x 220 to 320 and y 605 to 655, so (221, 606) and (319, 654) lie one pixel
  // inside opposite corners, and (215, 630) and (270, 660) five pixels outside. (270, 480) is the
  // middle of the canvas, whose own rectangle must not count.
  const Case cases[] = {{{270, 630}, true},  {{221, 606}, true},  {{319, 654}, true},
                        {{215, 630}, false}, {{270, 660}, false}, {{270, 480}, false},
                        {{540, 960}, false}};
  for (const Case& c : cases) EXPECT_EQ(OverAt(c.point), c.over) << c.point.x << "," << c.point.y;
}

// Each switch is turned off and back on by itself, so every "no" has one cause. Destroying the
// button comes last because button and rect must not be used afterwards.
TEST_F(PointerOverUiTest, OnlyActiveRaycastTargetsCount) {
  ASSERT_TRUE(OverAt({270, 630}));
  rect->raycastTarget = false;
  EXPECT_FALSE(OverAt({270, 630}));
  rect->raycastTarget = true;
  button->SetActive(false);
  EXPECT_FALSE(OverAt({270, 630}));
  button->SetActive(true);
  canvasObject->SetActive(false);
  EXPECT_FALSE(OverAt({270, 630}));
  canvasObject->SetActive(true);
  EXPECT_TRUE(OverAt({270, 630}));
  lp::Destroy(button);
  EXPECT_FALSE(OverAt({270, 630}));
}

TEST_F(PointerOverUiTest, FingerIdsAskAboutThatFinger) {
  // The mouse is parked away from the button, so a "yes" for finger 2 can come only from that
  // finger's own position.
  In().MouseMove({0, 0});
  In().FingerDown(2, {270, 630});
  In().FingerDown(5, {10, 10});
  Step();
  EXPECT_TRUE(lp::EventSystem::IsPointerOverUIElement(2));
  EXPECT_FALSE(lp::EventSystem::IsPointerOverUIElement(5));
  EXPECT_FALSE(lp::EventSystem::IsPointerOverUIElement(9));  // no such finger
  EXPECT_FALSE(lp::EventSystem::IsPointerOverUIElement(-1));
}

}  // namespace
