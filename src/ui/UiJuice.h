// Small UI motions that make the screens answer the finger: a button that sinks while held,
// a panel that pops in when it opens, a label that bounces.
#pragma once

#include <glm/vec3.hpp>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/transform.h"

// Out-back: overshoots a little past 1 and settles, like a panel landing.
float EaseOutBack(float t);

// Scales its button to `pressedScale` while a finger or the mouse holds it.
class ButtonPress : public lp::Component {
 public:
  float pressedScale = 0.95f;
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  bool Pressable() const;
  void SetPressed(bool pressed);
  glm::vec3 restScale_{1.0f};
  bool pressed_ = false;
  int finger_ = -2;  // the finger holding it; -1 the mouse
};

// Grows its object from `fromScale` to its own scale with out-back each time it is shown.
class PanelPop : public lp::Component {
 public:
  float fromScale = 0.6f;
  float duration = 0.35f;
  void Awake() override;
  void OnEnable() override;

 private:
  glm::vec3 restScale_{1.0f};
};

// Sways its object from side to side around where it stands: the start screen's hand showing
// the drag that steers.
class DragHint : public lp::Component {
 public:
  float swing = 200;    // how far either side, in canvas units
  float period = 1.6f;  // seconds for one sway there and back
  void Awake() override;
  void Update() override;

 private:
  glm::vec3 rest_{0.0f};
  float time_ = 0;
};

// A quick bounce of a transform's scale from `rest` up by `amount` and back; a bounce still
// running on the same object is cut off first, so repeated bounces never drift.
void Bounce(lp::Transform& t, const glm::vec3& rest, float amount, float duration);
