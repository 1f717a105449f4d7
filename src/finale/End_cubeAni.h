// One cube of the tower: widens and takes the highlight material while the climber (tagged
// "end") is inside it, then narrows, takes back its own material and stops reacting.
#pragma once

#include "platform/component.h"
#include "platform/material.h"
#include "platform/physics.h"

class End_cubeAni : public lp::Component {
 public:
  lp::MaterialPtr materialShow;  // highlight while the climber is inside
  lp::MaterialPtr material;      // the cube's own material, taken when it starts

  void Start() override;
  void OnTriggerEnter(lp::Collider& other) override;
  void OnTriggerExit(lp::Collider& other) override;
};
