// A hand beside the track: grabs the first member that reaches it (and only that one), holds
// the runner briefly, and lets the chain close up or knock off the members in front. A chain of
// one is pushed back instead.
#pragma once

#include "platform/animation.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/scene_object.h"

class Lip;

class Obshand : public lp::Component {
 public:
  lp::Weak<lp::SceneObject> handpos;  // the grip point
  lp::Weak<Lip> nowlip;
  lp::Weak<lp::Animator> ani;

  void OnTriggerEnter(lp::Collider& other) override;
  void lipmove(lp::SceneObject* lip);
};
