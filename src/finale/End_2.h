// Finale two, the staged ending of an "end2" finish: the chain and the companion walk straight
// to the end point while the lips vanish one by one from the front, the camera frames the
// stage, the end girl and the companion play their parts, the head lip is taken to the hold
// point and hidden, and after a hold the effect shows and the win panel opens with "100".
// Sits on the fourth ancestor of the finish's first child.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/ChainFinale.h"
#include "platform/animation.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

class Lip;
class ModelList;

class End_2 : public ChainFinale {
 public:
  lp::Weak<lp::SceneObject> endpos;      // end point of the chain and the companion
  lp::Weak<lp::Animator> endgirlani;     // the end girl: "win", "fail"
  lp::Weak<lp::SceneObject> camerapos;   // close camera framing point
  lp::Weak<lp::SceneObject> cameraposF;  // far camera framing point
  lp::Weak<lp::SceneObject> effect;      // shown at the end
  lp::Weak<lp::SceneObject> handpos;     // where the head lip is taken before it is hidden

  void Start() override;  // the end girl gets her full figure
  std::string_view FinishTag() const override { return "end2"; }
  void endshow(lp::SceneObject* end) override;
  void smallplayermove(std::vector<lp::Weak<Lip>>& list, int32_t count);
  // Hides the lip at index i after 0.1 s, then the next one down; the head (index 0) stays.
  lp::Routine BodyShow(lp::Weak<ModelList> liplist, int32_t i);
  void endF() override;

 private:
  void Arrive();
  void AfterTurn();
  void HideHeadLip();
  void Finish();

  // working values of one run
  lp::Weak<ModelList> model_;
  lp::Weak<lp::SceneObject> companion_;
  lp::Weak<lp::Animator> companionAni_;
  lp::Weak<lp::SceneObject> figure_;  // the companion's animated figure
  float walk_ = 1;
};
