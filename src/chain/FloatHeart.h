// A label ("+5", "-5", "+1") that rises from a lip, fades in and out and removes itself.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/rendering.h"

class FloatHeart : public lp::Component {
 public:
  lp::Weak<lp::TextMesh> text;

  void Start() override;
  void FlyTo(lp::TextMesh* graphic);

  // What it says, for adding a like label into it.
  std::string unit;  // the label it was made with
  int32_t value = 0;
  double born = 0;
  lp::Weak<lp::SceneObject> source;
};

// Shows `label` rising from `at`. The chain passing one water or gate gives every member the
// same label a moment apart; drawn one by one they stack into a smear, so a label like one that
// another member showed nearby a moment ago is added into that one ("+5" and "+5" read "+10")
// and that one bounces. A member's own labels never merge: each is a separate change.
// `color` replaces the template's colour when its alpha is above 0; `size` scales its height.
void ShowFloatLabel(lp::SceneObject* source, const glm::vec3& at, const std::string& label,
                    lp::Color color = lp::Color::Clear(), float size = 1);

// How close in time and space a like label must be to be added in.
inline constexpr double kFloatMergeSeconds = 0.45;
inline constexpr float kFloatMergeDistance = 4.0f;
