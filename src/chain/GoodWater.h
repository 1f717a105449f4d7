// Good water on the track: heals the members that run through it (the member side does that)
// and shows, on its own surface, the texture it gives them.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/material.h"
#include "platform/object.h"
#include "platform/rendering.h"

class GoodWater : public lp::Component {
 public:
  std::string changeTexture;  // texture given to the members; empty for none
  lp::Weak<lp::MeshRenderer> waterRender;
  lp::MaterialPtr waterMaterial;  // own copy unless the scene supplies one

  void Start() override;
};
