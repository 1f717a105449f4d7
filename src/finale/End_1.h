// Finale one, the staged ending of an "end1" finish: the lips are packed into the case, the
// chain and the companion walk to the end of the stage in two legs, the camera frames the
// scene, the end girl and the companion cheer, the head lip goes into the girl's hand and,
// after a long hold, the effect shows and the win panel opens with "100". Sits on the fourth
// ancestor of the finish's first child.
#pragma once

#include "chain/ChainFinale.h"
#include "platform/animation.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene_object.h"

class ModelList;
class casetransani;

class End_1 : public ChainFinale {
 public:
  lp::Weak<lp::SceneObject> listpos;     // first stop of the chain and the companion
  lp::Weak<lp::SceneObject> endpos;      // the companion's final spot
  lp::Weak<lp::SceneObject> lipendpos;   // the chain's final spot
  lp::Weak<casetransani> caseani;        // the case
  lp::Weak<lp::Animator> endgirlani;     // the end girl: "win", "fail"
  lp::Weak<lp::SceneObject> camerapos;   // close camera framing point
  lp::Weak<lp::SceneObject> cameraposF;  // far camera framing point
  lp::Weak<lp::SceneObject> handpos;     // hold point for the head lip
  lp::Weak<lp::SceneObject> effect;      // shown at the end

  void Start() override;  // the end girl gets her full figure
  std::string_view FinishTag() const override { return "end1"; }
  void endshow(lp::SceneObject* end) override;
  void endF() override;

 private:
  void WalkOn();
  void Arrive();
  void HoldHeadLip();
  void Finish();

  // working values of one run
  lp::Weak<lp::SceneObject> chain_;
  lp::Weak<lp::SceneObject> companion_;
  lp::Weak<lp::Animator> companionAni_;
  lp::Weak<ModelList> model_;
  lp::Weak<lp::SceneObject> figure_;  // the companion's animated figure
};
