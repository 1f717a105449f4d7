// One coin of the coin flight: the template the flight clones carries it. The flight scatters
// each coin's start around the reward text and moves it from there to the money icon.
#pragma once

#include <glm/vec3.hpp>

#include "platform/component.h"

class FlyCoin : public lp::Component {
 public:
  glm::vec3 startPos{0.0f};  // world position this coin's flight starts from
  float range = 100;         // half-size of the square its start is scattered in, world units
};

// Turns `from` into `to` along the arc around the world origin: the direction rotates through the
// angle between the two, the length changes linearly. `t` is clamped to [0, 1]; 1 gives `to`.
glm::vec3 SlerpPosition(const glm::vec3& from, const glm::vec3& to, float t);
