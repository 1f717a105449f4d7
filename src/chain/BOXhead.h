// The box model at the finish: one more of its parts appears for each lip that reaches a
// finish box, from the seventh part down to the first. The box level picks the part list.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene_object.h"

class BOXhead : public lp::Component {
 public:
  std::vector<lp::Weak<lp::SceneObject>> L1, L2, L3;  // parts for box levels 1 to 3
  int32_t level = 1;
  int32_t jishu = 6;  // index of the next part to show, counting down

  void looklip(int32_t num);
  void changemodel();
  void change(std::vector<lp::Weak<lp::SceneObject>>& hand);
};
