// Runner steering, path following, push-back timing and the progress bar.
#include "runner/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "chain/ChainFixture.h"
#include "platform/spline.h"
#include "platform/ui_widgets.h"
#include "ui/PlayUI.h"

namespace {

class PlayerTest : public ChainFixture {
 protected:
  // A straight 200-unit path along +z, the runner on it with its model and look-at point.
  void MakeTrack() {
    lp::SceneObject* road = engine().CreateObject("Road");
    auto* path = road->AddComponent<lp::BezierPath>();
    path->anchors = {{0, 0, 0}, {0, 0, 200}};
    path->MarkChanged();
    follower = runner->Owner().AddComponent<lp::PathFollower>();
    follower->pathCreator = path;
    runner->trackFollower = follower;
    model = engine().CreateObject("Model", &runner->GetTransform());
    runner->modelParent = model;
    lp::SceneObject* ahead = engine().CreateObject("Ahead", &runner->GetTransform());
    runnerTarget->GetTransform().SetParent(&ahead->GetTransform(), false);
    runner->curVerticalSpeed = 5;
  }
  // One frame of the run as the flow controller drives it.
  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      Step();
      runner->ForwardMove();
      runner->PlayerMove();
    }
  }
  float ModelX() const { return model->GetTransform().LocalPosition().x; }
  float TargetX() const { return runnerTarget->GetTransform().LocalPosition().x; }

  lp::PathFollower* follower = nullptr;
  lp::SceneObject* model = nullptr;
};

TEST_F(PlayerTest, DragAsksForNineUnitsPerScreenWidthClampedToTheLimit) {
  MakeTrack();
  runner->maxSpeed = 1000;
  const struct {
    float dragPixels;
    float settled;
  } cases[] = {{540, 4.5f}, {1080, 5}, {-1080, -5}, {0, 0}};  // the engine's screen: 1080 wide
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dragPixels);
    model->GetTransform().SetLocalPosition({0, 0, 0});
    runnerTarget->GetTransform().SetLocalPosition({0, 0, 0});
    runner->curSpeed = runner->curTagetSpeed = 0;
    runner->ControlStart({300, 500});
    runner->ControlMove({300 + c.dragPixels, 900});  // vertical motion is ignored
    RunFrames(1);
    EXPECT_NEAR(TargetX(), c.settled, 1e-3);  // the look-at point is there at once
    RunFrames(120);
    EXPECT_NEAR(ModelX(), c.settled, 1e-3);
  }
}

// A portrait column in a landscape window is narrower than the phone's portrait width; the
// entry point measures drags against that portrait width, so a finger travel steers the same.
TEST_F(PlayerTest, DragIsMeasuredAgainstTheDragWidthWhenOneIsSet) {
  MakeTrack();
  runner->maxSpeed = 1000;
  const struct {
    int screenWidth;
    int dragWidth;  // 0: none set
    float dragPixels;
    float settled;
  } cases[] = {
      {1080, 0, 540, 4.5f},    // portrait: the screen's width
      {810, 1080, 540, 4.5f},  // landscape column: the same travel, the same offset
      {810, 0, 405, 4.5f},     // no drag width: the column's own
      {810, 1080, 2000, 5},    // a drag far past the column still stops at the limit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screenWidth << " " << c.dragWidth << " " << c.dragPixels);
    engine().SetScreenSize(c.screenWidth, 1080);
    engine().SetDragWidth(c.dragWidth);
    model->GetTransform().SetLocalPosition({0, 0, 0});
    runnerTarget->GetTransform().SetLocalPosition({0, 0, 0});
    runner->curSpeed = runner->curTagetSpeed = 0;
    runner->ControlStart({100, 500});
    runner->ControlMove({100 + c.dragPixels, 500});
    RunFrames(120);
    EXPECT_NEAR(ModelX(), c.settled, 1e-3);
  }
}

TEST_F(PlayerTest, PressingAgainMidGlideKeepsTheModelWhereItIs) {
  MakeTrack();
  runner->maxSpeed = 1000;
  runner->ControlStart({0, 0});
  runner->ControlMove({540, 0});
  RunFrames(3);
  const float midGlide = ModelX();
  ASSERT_GT(midGlide, 0.1f);
  ASSERT_LT(midGlide, 4.4f);
  runner->ControlEnd({540, 0});
  runner->ControlStart({540, 0});
  RunFrames(1);
  EXPECT_NEAR(TargetX(), midGlide, 1e-3);  // the new goal is the model's x at the press
}

TEST_F(PlayerTest, DefaultSpeedCapLetsTheModelCreepAtATenthOfAUnitPerSecond) {
  MakeTrack();
  runner->ControlStart({0, 0});
  runner->ControlMove({1080, 0});
  RunFrames(60);
  EXPECT_NEAR(ModelX(), 0.1f, 0.02f);
}

TEST_F(PlayerTest, PushBackOfTwoSecondsCostsTenUnits) {
  MakeTrack();
  RunFrames(60);
  const float before = follower->distanceTravelled;
  EXPECT_NEAR(before, 5, 1e-3);
  const float z0 = runner->GetTransform().Position().z;
  runner->GoBack();
  RunFrames(16);  // a quarter of the way back, out-quint: three of the four units already
  EXPECT_NEAR(z0 - runner->GetTransform().Position().z, 4 * (1 - std::pow(0.75f, 5.0f)), 0.15f);
  RunFrames(44);
  EXPECT_FALSE(runner->isForward);
  EXPECT_FLOAT_EQ(follower->distanceTravelled, before);  // no progress while pushed
  EXPECT_NEAR(runner->GetTransform().Position().z, z0 - 4, 0.05f);
  RunFrames(30);  // the way forward again is linear: half of it after half its time
  EXPECT_NEAR(z0 - runner->GetTransform().Position().z, 2, 0.1f);
  RunFrames(150);  // 4 s after the push in all
  EXPECT_TRUE(runner->isForward);
  // An unpushed runner would stand at 5 + 20 = 25; the push-back took 2 s (plus a frame).
  EXPECT_NEAR(25 - follower->distanceTravelled, 10, 0.2f);
  EXPECT_NEAR(runner->GetTransform().Position().z, follower->distanceTravelled, 1e-3);
}

// A second hit while the first push-back runs (one member re-entering a board, a hand's hold
// ending mid-push) must neither restart the advance under the tweens nor make the runner leap.
TEST_F(PlayerTest, OverlappingHoldsGiveOnePushBackWithoutALeap) {
  const struct {
    const char* name;
    std::function<void(Player&)> second;  // acts 1.5 s into the first push-back
  } cases[] = {
      {"second push-back", [](Player& p) { p.GoBack(); }},
      {"hand hold", [](Player& p) { p.handwait(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    MakeTrack();
    RunFrames(60);
    const float before = follower->distanceTravelled;
    runner->GoBack();
    RunFrames(90);
    c.second(*runner);
    float lastZ = runner->GetTransform().Position().z;
    float biggestStep = 0;
    for (int frame = 0; frame < 240; ++frame) {
      RunFrames(1);
      const float z = runner->GetTransform().Position().z;
      biggestStep = std::max(biggestStep, std::abs(z - lastZ));
      lastZ = z;
      if (!runner->isForward) {
        EXPECT_FLOAT_EQ(follower->distanceTravelled, before);
      }
    }
    EXPECT_TRUE(runner->isForward);
    EXPECT_LT(biggestStep, 0.35f) << "the runner leapt";
    EXPECT_NEAR(runner->GetTransform().Position().z, follower->distanceTravelled, 1e-3);
  }
}

// The model turns toward the look-at point only while advancing: pushed back or held, it is
// steered sideways without turning.
TEST_F(PlayerTest, ModelTurnsTowardTheLookAtPointOnlyWhileAdvancing) {
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    Reset();
    MakeTrack();
    runner->maxSpeed = 1000;
    runner->isForward = forward;
    runner->ControlStart({0, 0});
    runner->ControlMove({540, 0});
    RunFrames(10);
    const glm::quat turn = model->GetTransform().LocalRotation();
    const bool turned = std::abs(std::abs(turn.w) - 1) > 1e-4f;
    EXPECT_EQ(turned, forward);
  }
}

TEST_F(PlayerTest, LookAtPointRidesAheadOnThePath) {
  MakeTrack();
  runner->rotationRatio = 1;
  RunFrames(30);
  const float d = follower->distanceTravelled;
  EXPECT_NEAR(runnerTarget->GetTransform().Parent()->Position().z, d + 1 + 0.3f, 1e-3);
}

TEST_F(PlayerTest, ProgressBarIsTheFrontDistanceOverTheEndDistance) {
  MakeTrack();
  lp::SceneObject* end = engine().CreateObject("EndPos");
  end->GetTransform().SetPosition({0, 0, 80});
  runner->Endpos = end;
  lp::SceneObject* hud = engine().CreateObject("HUD");
  auto* ui = hud->AddComponent<PlayUI>();
  auto* fill = engine().CreateObject("Fill", &hud->GetTransform())->AddComponent<lp::Image>();
  ui->progressui = fill;
  gm->playUI = ui;
  std::vector<Lip*> m = MakeChain(2);
  const struct {
    glm::vec3 front;
    float value;
  } cases[] = {{{0, 0, 0}, 0}, {{0, 0, 80}, 1}, {{0, 48, 64}, 1}, {{0, 0, 20}, 0.25f}};
  for (const auto& c : cases) {
    gm->SetPhase(GamePhase::Prepare);  // members hold still
    m[1]->GetTransform().SetPosition(c.front);
    runner->PlayerMove();
    EXPECT_NEAR(fill->fillAmount, c.value, 1e-5);
  }
}

TEST_F(PlayerTest, MissingEndPosIsReportedOnceAndLeavesTheBarAlone) {
  MakeTrack();
  runner->InitPlayer();
  EXPECT_EQ(log().Count("EndPos"), 1u);
  float value = -1;
  EXPECT_FALSE(runner->ProgressValue(value));
  RunFrames(3);
}

}  // namespace
