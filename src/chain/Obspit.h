// A pit in the track: drops each member that runs over it while more than one remains; a chain
// of one is pushed back instead.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/scene_object.h"

class Lip;

class Obspit : public lp::Component {
 public:
  lp::Weak<Lip> nowlip;

  void OnTriggerEnter(lp::Collider& other) override;
  void performance(lp::SceneObject* lip);
};
