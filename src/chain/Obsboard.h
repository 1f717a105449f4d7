// A board across part of the track: it knocks off the member that hits it and every member in
// front of it, then pushes the runner back. Tagged "knife" it cuts without the push-back. A
// chain of one is never cut: the runner is pushed back instead.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/physics.h"

class Lip;

class Obsboard : public lp::Component {
 public:
  lp::Weak<Lip> nowlip;

  void OnTriggerEnter(lp::Collider& other) override;
};
