// Asks the main camera for a depth texture when the scene starts. Nothing reads it yet: the
// renderer draws no effect that needs depth, so the request only marks the camera (scenes carry
// this component, and a depth effect added later finds the camera already asking).
#pragma once

#include "platform/component.h"

class CameraDepthMode : public lp::Component {
 public:
  void Start() override;
};
