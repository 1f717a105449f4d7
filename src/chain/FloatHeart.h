// A small label ("+5", "-5", "+1") that rises from a lip, fades in and out and removes itself.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/rendering.h"

class FloatHeart : public lp::Component {
 public:
  lp::Weak<lp::TextMesh> text;

  void Start() override;
  void FlyTo(lp::TextMesh* graphic);
};
