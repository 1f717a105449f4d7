// The finales' animations for figures built from primitives: reads an animator's state and
// moves this object in its parent's space: a hop while the state is a cheer ("win", "good",
// the companion's finale states), a slump while it is a failure ("fail", "bad", "endf").
// Put it on a child of the animated object, so tweens of that object and the pose do not fight.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/component.h"
#include "platform/object.h"

class FinalePose : public lp::Component {
 public:
  lp::Weak<lp::Animator> animator;  // default: the first one on this object or above it
  std::vector<std::string> cheer{"win", "good", "end1win", "end2win", "end2show", "endw"};
  std::vector<std::string> slump{"fail", "bad", "endf"};
  float hop = 0.35f;  // height of a hop
  float rate = 7;     // hops per second, times pi
  float seconds = 0;  // how long a pose plays after its trigger; 0: as long as the state lasts

  void Start() override;
  void LateUpdate() override;

 private:
  static bool Has(const std::vector<std::string>& states, const std::string& state);
  glm::vec3 basePosition_{0.0f};
  glm::quat baseRotation_{1, 0, 0, 0};
};
