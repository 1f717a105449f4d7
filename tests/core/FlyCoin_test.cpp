// The coin flight's curve: around the world origin, from start to target.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "core/FlyCoin.h"

namespace {

TEST(SlerpPosition, KeepsTheDistanceFromTheOriginWhenBothEndsShareIt) {
  // Both ends are 500 from the origin: 300 and 400 are the short sides of a 3-4-5 triangle.
  const glm::vec3 from(300, 400, 0), to(500, 0, 0);
  // Eighths are exact in binary, so the loop really reaches 1.
  for (float t = 0; t <= 1.0f; t += 0.125f) {
    const glm::vec3 p = SlerpPosition(from, to, t);
    EXPECT_NEAR(glm::length(p), 500.0f, 1e-2f) << t;
  }
  // The middle of the straight line is (400, 200), about 447 from the origin, while the arc's
  // middle stays at 500.
  const glm::vec3 mid = SlerpPosition(from, to, 0.5f);
  EXPECT_GT(glm::length(mid - (from + to) * 0.5f), 10.0f) << "an arc, not the straight line";
}

TEST(SlerpPosition, EndsExactlyOnTheTargetAndClampsTheFraction) {
  const glm::vec3 from(540, 700, 0), to(860, 1830, 0);
  EXPECT_EQ(SlerpPosition(from, to, 1.0f), to);
  EXPECT_EQ(SlerpPosition(from, to, 1.7f), to);
  EXPECT_NEAR(glm::length(SlerpPosition(from, to, -1.0f) - from), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(SlerpPosition(from, to, 0.5f)),
              0.5f * (glm::length(from) + glm::length(to)), 1e-2f)
      << "the length changes linearly";
}

TEST(SlerpPosition, DegenerateEndsStayFinite) {
  // A zero vector, opposite directions and equal directions: cases where the angle is undefined or
  // its sine vanishes, so a plain slerp would divide by zero.
  const glm::vec3 cases[][2] = {
      {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {-20, 0, 0}}, {{5, 5, 0}, {10, 10, 0}}};
  for (const auto& c : cases) {
    const glm::vec3 p = SlerpPosition(c[0], c[1], 0.5f);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  // Even with opposite ends the length is still the average, (10 + 20) / 2 = 15.
  EXPECT_NEAR(glm::length(SlerpPosition({10, 0, 0}, {-20, 0, 0}, 0.5f)), 15.0f, 1e-3f);
}

}  // namespace
