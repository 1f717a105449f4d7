// Asks the main camera for a depth texture when the scene starts (a shader effect reads it).
#pragma once

#include "platform/component.h"

class CameraDepthMode : public lp::Component {
 public:
  void Start() override;
};
