// The small companion: runs beside the chain at the runner's sideways position and plays its own
// animations at the finish (fail, the turn on the heart platform, riding down with the counter).
#pragma once

#include "platform/animation.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene_object.h"

class SmallPlayer : public lp::Component {
 public:
  lp::Weak<lp::SceneObject> target;  // whose world x the companion copies
  lp::Weak<lp::Animator> ani;

  void InitSmallPlayer();
  void XMove();
  void endF();
  void endW();
  void SET_Parent();

 private:
  void run();
  void Trigger(const char* name);
};
