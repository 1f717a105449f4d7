// The runner: a carrier that advances along the level's spline path by itself while the run is
// on, a model root steered sideways by dragging, and a look-at point kept just ahead on the path
// that the chain follows. Hazards push it back or hold it; it also drives the progress bar.
#pragma once

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/spline.h"

class Player : public lp::Component {
 public:
  lp::Weak<lp::SceneObject> self;            // the carrier
  lp::Weak<lp::PathFollower> trackFollower;  // on the same object
  lp::Weak<lp::SceneObject> modelParent;     // visual model root, steered in local x
  float horizontalLimit = 5;
  glm::vec2 originMouseClickPos{0.0f};
  float darwSpeed = 9;      // world units of sideways travel for a drag across the screen
  float rotationRatio = 1;  // how far ahead on the path the target's parent sits
  float darwOffset = 0;
  float darwOrigin = 0;
  float curSpeed = 0;
  float smoothTime = 0.1f;
  float maxSpeed = 0.1f;
  float curTagetSpeed = 0;
  bool isCanDarw = true;
  bool isForward = true;
  float verticalSpeed = 5;
  float curVerticalSpeed = 4.5f;
  lp::Weak<lp::SceneObject> target;  // look-at point; its parent is placed ahead on the path
  lp::Weak<lp::SceneObject> Endpos;  // "EndPos", the far end of the progress bar
  bool ishandwait = false;
  float timer = 0;

  void Awake() override;

  void InitPlayer();
  virtual void ControlStart(glm::vec2 pos);
  virtual void ControlMove(glm::vec2 pos);
  virtual void ControlEnd(glm::vec2 pos);
  virtual void ForwardMove();
  void PlayerMove();
  virtual void LimitPos(lp::SceneObject& t);
  void GoBack();  // does nothing while a push-back is already running
  void handwait();
  bool PushingBack() const { return pushingBack_; }

  // |front of the chain| / |EndPos|, both from the world origin; nothing without either end.
  bool ProgressValue(float& value) const;

 private:
  lp::Routine GoBackRoutine();
  void Resume();
  bool pushingBack_ = false;  // from GoBack until its tweens have brought the carrier back
  mutable bool reportedNoEnd_ = false;
};
