// The on-screen joystick of the HUD: a pad that appears under the finger and a knob that
// follows it, held within a fixed distance of the pad's centre. Only a visual: steering reads
// the raw finger positions.
#pragma once

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene_object.h"
#include "platform/ui_rect.h"

class RockerPanel : public lp::Component {
 public:
  bool isActive = true;                  // false: the pad moves under the finger but stays hidden
  lp::Weak<lp::SceneObject> panel;       // pad and knob, shown and hidden together
  lp::Weak<lp::RectTransform> rocker;    // the knob, anchored at the pad's centre
  lp::Weak<lp::RectTransform> rockerBg;  // the pad
  float radius = 0;                      // half the pad's width

  void Start() override;

  void SetRockerBgPos(glm::vec2 pos);  // shows the joystick with the pad under the finger
  void SetRockerPos(glm::vec2 pos);    // the knob follows the finger, clamped
  void HideRocker();
  void ShowRocker();

 private:
  void SetRcokerPanel(bool isTrue);
  void Limit(lp::RectTransform& obj);
};
