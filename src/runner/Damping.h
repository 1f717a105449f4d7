// Critically damped smoothing shared by the runner's steering and the camera follow: a value
// glides toward a goal, carrying its velocity from frame to frame, and never overshoots.
#pragma once

#include <limits>

class Damping {
 public:
  Damping() = delete;

  // One step of `deltaTime` seconds from `current` toward `target`. `velocity` is updated in
  // place; `smoothTime` below 0.0001 counts as 0.0001; `maxSpeed` caps how far ahead the goal
  // may be pulled (units per second). Landing on or past the goal stops there with velocity 0.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                          float maxSpeed, float deltaTime);
  static constexpr float kNoSpeedLimit = std::numeric_limits<float>::infinity();
};
