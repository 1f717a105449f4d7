// Camera rig follow, pull, framing moves and the elastic routine.
#include "runner/CameraManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chain/Sign.h"
#include "game/GameManager.h"
#include "platform/engine.h"
#include "platform/game_time.h"
#include "runner/Damping.h"
#include "runner/Player.h"
#include "support/engine_fixture.h"

namespace {

class CameraManagerTest : public lp::test::EngineFixture {
 protected:
  CameraManagerTest() { Build(); }
  void Build() {
    runner = engine().CreateObject("Runner");
    elastic = engine().CreateObject("Elastic");
    root = engine().CreateObject("Root", &elastic->GetTransform());
    root->GetTransform().SetLocalPosition({0, 9, -11});
    parent = engine().CreateObject("Parent", &root->GetTransform());
    rig = engine().CreateObject("Camera", &parent->GetTransform())->AddComponent<CameraManager>();
    rig->taget = runner;
    Step();  // scene start: the offset to the runner is taken
  }
  glm::vec3 RootPos() const { return root->GetTransform().LocalPosition(); }

  lp::SceneObject *runner, *elastic, *root, *parent;
  CameraManager* rig;
};

TEST_F(CameraManagerTest, WakingFindsTheThreeParentsAndStartTakesTheOffset) {
  EXPECT_EQ(rig->cameraParent.Get(), parent);
  EXPECT_EQ(rig->cameraRoot.Get(), root);
  EXPECT_EQ(rig->cameraElastic.Get(), elastic);
  EXPECT_EQ(rig->distancePlayer, glm::vec3(0, 9, -11));
}

TEST_F(CameraManagerTest, SettlesBehindAStillTargetWithoutOvershoot) {
  runner->GetTransform().SetPosition({3, 0, 20});
  const glm::vec3 goal(3, 9, 9);
  glm::vec3 previous = RootPos();
  for (int i = 0; i < 240; ++i) {
    Step();
    const glm::vec3 p = RootPos();
    EXPECT_LE(p.x, goal.x);
    EXPECT_LE(p.z, goal.z);
    EXPECT_GE(p.z, previous.z);
    previous = p;
  }
  EXPECT_NEAR(RootPos().x, goal.x, 1e-3);
  EXPECT_NEAR(RootPos().z, goal.z, 1e-3);
  // A velocity that would carry it past the point lands it there and stops it.
  root->GetTransform().SetLocalPosition({3, 9, 8.9f});
  rig->curFollowSpeed = {0, 0, 100};
  Step();
  EXPECT_FLOAT_EQ(RootPos().z, 9);
  EXPECT_FLOAT_EQ(rig->curFollowSpeed.z, 0);
}

// Each axis is smoothed over followSpeed physics steps: the smoothing time follows both the
// scene value and the engine's physics step.
TEST_F(CameraManagerTest, SmoothingTimeIsFollowSpeedPhysicsSteps) {
  const struct {
    float fixedDeltaTime;
    glm::vec3 followSpeed;
  } cases[] = {{0.02f, {10, 10, 20}}, {0.01f, {10, 10, 20}}, {0.02f, {3, 10, 60}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixedDeltaTime);
    lp::EngineConfig config;
    config.fixedDeltaTime = c.fixedDeltaTime;
    RestartEngine(config);
    Build();
    rig->followSpeed = c.followSpeed;
    runner->GetTransform().SetPosition({3, 0, 20});
    Step();
    const glm::vec3 from(0, 9, -11), goal(3, 9, 9);
    for (int a : {0, 2}) {
      float velocity = 0;
      const float expected =
          Damping::SmoothDamp(from[a], goal[a], velocity, c.fixedDeltaTime * c.followSpeed[a],
                              Damping::kNoSpeedLimit, lp::test::kFrame);
      EXPECT_NEAR(RootPos()[a], expected, 1e-5) << "axis " << a;
    }
  }
}

// A steered runner: the rig takes its share of the sideways offset, damped, and a swerve faster
// than the damping never leaves the runner further than the slack from the middle.
TEST_F(CameraManagerTest, FollowsPartOfTheSteeringAndBoundsTheLag) {
  lp::SceneObject* model = engine().CreateObject("Model", &runner->GetTransform());
  runner->AddComponent<Player>()->modelParent = model;
  struct Case {
    float steer;
  };
  for (const Case c : {Case{5}, Case{-5}, Case{2}}) {
    SCOPED_TRACE(c.steer);
    model->GetTransform().SetLocalPosition({c.steer, 0, 0});
    Step();  // the swerve arrives in one frame: the bound holds the runner in view at once
    EXPECT_LE(std::abs(RootPos().x - c.steer), rig->sideSlack + 1e-4f);
    Step(400);
    const float lag = std::clamp(c.steer * (1 - rig->sideFollow), -rig->sideSlack, rig->sideSlack);
    EXPECT_NEAR(RootPos().x, c.steer - lag, 1e-2);
  }
}

// A loss's jolt moves the camera and then gives its place back exactly: the follow never
// takes the wobble for a place to go.
TEST_F(CameraManagerTest, AKickWobblesAndLeavesTheRootWhereTheFollowPutsIt) {
  runner->GetTransform().SetPosition({0, 0, 11});
  Step(300);
  const glm::vec3 settled = RootPos();
  rig->KickCamera(0.2f, 0.25f);
  float moved = 0;
  for (int i = 0; i < 10; ++i) {
    Step();
    moved = std::max(moved, glm::length(RootPos() - settled));
  }
  EXPECT_GT(moved, 0.05f);
  Step(30);
  EXPECT_LT(glm::length(RootPos() - settled), 1e-4f);
}

TEST_F(CameraManagerTest, ParentEasesTowardThePullPointByTheFrameTime) {
  rig->SetPull(2);
  EXPECT_FLOAT_EQ(rig->pullPos.z, -2);
  Step(1, 0.1f);  // the longest frame the engine runs
  EXPECT_NEAR(parent->GetTransform().LocalPosition().z, -0.2f, 1e-5);
  Step(1, 0);
  EXPECT_NEAR(parent->GetTransform().LocalPosition().z, -0.2f, 1e-5);
}

TEST_F(CameraManagerTest, FramingMoveStopsTheFollowForGood) {
  lp::SceneObject* aim = engine().CreateObject("Aim");
  aim->GetTransform().SetPosition({0, 4, 60});
  rig->CameraDoMoveFar(aim, 0.5f);
  Step(40);
  EXPECT_FALSE(rig->isFollowTaget);
  EXPECT_NEAR(root->GetTransform().Position().z, 60, 1e-4);
  runner->GetTransform().SetPosition({0, 0, 100});
  Step(60);
  EXPECT_NEAR(root->GetTransform().Position().z, 60, 1e-4);
  EXPECT_NEAR(root->GetTransform().EulerAngles().x, 10, 1e-3);
}

TEST_F(CameraManagerTest, PullRestartsFromZeroAndEndsOneUnitBack) {
  rig->PullCamera();
  Step(3);
  const float midway = elastic->GetTransform().LocalPosition().z;
  EXPECT_LT(midway, -0.3f);
  rig->PullCamera();  // restarts near zero
  EXPECT_GT(elastic->GetTransform().LocalPosition().z, midway);
  Step(20);
  EXPECT_FLOAT_EQ(elastic->GetTransform().LocalPosition().z, -1);
}

TEST_F(CameraManagerTest, ShakeEndsWhereItStarted) {
  rig->shake = {0.3f, 0.5f, 7.9f, 90};
  const glm::vec3 start = rig->GetTransform().LocalPosition();
  rig->ShakeCamera();
  Step(3);
  EXPECT_NE(rig->GetTransform().LocalPosition(), start);
  Step(30);
  EXPECT_EQ(rig->GetTransform().LocalPosition(), start);
}

// The vibrato is the whole number of jumps: 7.9 gives seven, so with no randomness the first
// jump is reached exactly one eighth of the way through.
TEST_F(CameraManagerTest, ShakeVibratoDropsTheFraction) {
  rig->shake = {8, 1, 7.9f, 0};
  const glm::vec3 start = rig->GetTransform().LocalPosition();
  rig->ShakeCamera();
  Step(60);  // 1 s of 8
  EXPECT_NEAR(glm::length(rig->GetTransform().LocalPosition() - start), 1.0f, 0.02f);
}

// At the finish the camera root hangs on the heart counter, 5 up and 10 back, looking down 20°.
TEST_F(CameraManagerTest, FinishHangsTheCameraOnTheHeartCounter) {
  lp::SceneObject* gmObject = engine().CreateObject("GameManager");
  GameManager* gm = gmObject->AddComponent<GameManager>();
  gm->SetEnabled(false);
  lp::SceneObject* counter = engine().CreateObject("HeartCounter");
  counter->GetTransform().SetPosition({1, 2, 50});
  gm->sign = counter->AddComponent<Sign>();
  rig->StartRoutine(rig->CameraendElastic(), "CameraendElastic");
  Step(40);
  EXPECT_FALSE(rig->isFollowTaget);
  EXPECT_EQ(root->GetTransform().Parent(), &counter->GetTransform());
  const glm::vec3 p = root->GetTransform().LocalPosition();
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, 5, 1e-4);
  EXPECT_NEAR(p.z, -10, 1e-4);
  const glm::vec3 e = root->GetTransform().LocalEulerAngles();
  EXPECT_NEAR(e.x, 20, 1e-3);
  EXPECT_NEAR(std::fmod(e.y + 360.0f, 360.0f), 0, 1e-3);
}

}  // namespace
