// A food piece stacked on a lip by a brand gate; its height sets where the next piece sits.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/rendering.h"

class Ingredient : public lp::Component {
 public:
  bool m_bIsOverlay = false;
  float m_height = 0.1f;
  std::vector<lp::Weak<lp::MeshRenderer>> m_renderers;

  void Start() override;
  void SetStickPooValue(float ratio);
  void FailStatus();  // lets the piece fall off
};
