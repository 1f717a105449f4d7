// Called by the finale's animation events: fades a lip material's colour change from 1 to 0
// over one second, or restarts the heart effect.
#pragma once

#include "platform/animation.h"
#include "platform/component.h"
#include "platform/material.h"
#include "platform/object.h"

class endlipani : public lp::Component {
 public:
  lp::MaterialPtr lipm;                // its "_LipColorchange" is faded
  lp::Weak<lp::ParticleSystem> heart;  // restarted by heartEffectShow
  bool isstart = false;                // a fade is running
  float timer = 0;                     // seconds since the running fade began

  void Update() override;
  void lipshow();
  void heartEffectShow();
};
