// A little hop while the run is on: the object's local height follows |sin| of the game time,
// so runner and companion look like they are running rather than sliding.
#pragma once

#include "platform/component.h"

class Bob : public lp::Component {
 public:
  float height = 0.12f;  // world units at the top of a hop
  float rate = 2.6f;     // hops per second
  float phase = 0;       // seconds, so two bobbing things do not hop together

  void Start() override;
  void Update() override;

 private:
  float baseY_ = 0;
};
