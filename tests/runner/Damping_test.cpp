// The damped smoothing against hand-worked steps of its formula, and its no-overshoot rule.
#include "runner/Damping.h"

#include <gtest/gtest.h>

namespace {

// Checks single SmoothDamp steps against numbers worked by hand, then a zero smoothing time, then
// a long run toward a goal on either side of zero. Velocity is the state that ties one step to the
// next: the caller keeps it, passes it in by reference and gets it back changed.
TEST(DampingTest, StepsMatchTheFormula) {
  // omega = 20, x = 0.4, k = 1 / 1.49184 for T = 0.1 and dt = 0.02.
  const struct {
    const char* what;
    float current, target, velocity, smoothTime, maxSpeed;
    float result, newVelocity;
  } cases[] = {
      {"free", 0, 1, 0, 0.1f, Damping::kNoSpeedLimit, 0.0615616f, 5.3625f},
      {"capped: the goal is pulled to 0.01 ahead", 0, 1, 0, 0.1f, 0.1f, 0.000615616f, 0.053625f},
      {"downward", 1, 0, 0, 0.1f, Damping::kNoSpeedLimit, 0.938438f, -5.3625f},
      {"would pass the goal: lands on it", 0, 1, 100, 0.1f, Damping::kNoSpeedLimit, 1, 0},
      {"already there", 2, 2, 0, 0.1f, Damping::kNoSpeedLimit, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SmoothDamp writes the new velocity back and the table is const, so each case steps a copy.
    float v = c.velocity;
    const float r = Damping::SmoothDamp(c.current, c.target, v, c.smoothTime, c.maxSpeed, 0.02f);
    EXPECT_NEAR(r, c.result, 2e-5f);
    EXPECT_NEAR(v, c.newVelocity, 2e-4f);
  }
}

TEST(DampingTest, ZeroSmoothTimeAllButReachesTheGoalInOneFrame) {
  float v = 0;
  EXPECT_NEAR(Damping::SmoothDamp(-3, 4.5f, v, 0, Damping::kNoSpeedLimit, 1.0f / 60), 4.5f, 1e-3f);
}

TEST(DampingTest, ApproachesWithoutEverPassingTheGoal) {
  for (float goal : {10.0f, -10.0f}) {
    // Both restart at zero for each goal; from there, comparing absolute values tests the rising
    // and the falling run alike.
    float value = 0, v = 0;
    for (int frame = 0; frame < 600; ++frame) {
      const float next =
          Damping::SmoothDamp(value, goal, v, 0.2f, Damping::kNoSpeedLimit, 1.0f / 60);
      EXPECT_LE(std::abs(next), std::abs(goal));
      EXPECT_GE(std::abs(next), std::abs(value));
      value = next;
    }
    EXPECT_NEAR(value, goal, 1e-4f);
  }
}

}  // namespace
