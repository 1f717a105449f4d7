// The cubic approximation of exp(-x) keeps the step stable for any frame time.
#include "runner/Damping.h"

#include <algorithm>

// Advances a critically damped spring by one step, offset and velocity decaying together through
// k, so the caller must hand the same velocity back on the next call.
float Damping::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                          float maxSpeed, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  // With smoothTime 0.2 and maxSpeed 10, a goal 5 away is chased as if 2 away.
  const float change = std::clamp(current - target, -maxChange, maxChange);
  const float workingTarget = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * k;
  float result = workingTarget + (change + temp) * k;
  const bool goalAhead = target > current;
  // Tested against the real target, since workingTarget may be a nearer, capped goal.
  if ((goalAhead && result > target) || (!goalAhead && result <= target)) {
    result = target;
    velocity = 0;
  }
  return result;
}
