// What finales one and two stage alike: who of the companion turns to face the camera, taking
// the chain's head lip to the hold point, and the two ways the stage closes (the effect and the
// win hand-over, or the far camera and the end girl's "fail").
#pragma once

#include <functional>

#include "platform/animation.h"
#include "platform/object.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

class ModelList;
class SmallPlayer;

class StagedFinale {
 public:
  StagedFinale() = delete;

  static constexpr glm::vec3 kFacingCamera{0, 180, 0};

  struct Companion {
    lp::Weak<lp::SceneObject> owner;
    lp::Weak<lp::Animator> animator;   // absent if the companion has no animated figure
    lp::Weak<lp::SceneObject> figure;  // what turns to face the camera
  };
  static Companion Cast(SmallPlayer& companion);

  // Parents the head lip to the hold point and moves it there; `arrived` then gets the lip and
  // the hold point, which is null if it went away meanwhile. Does nothing without a head or hold.
  static void TakeHeadLip(ModelList* chain, lp::SceneObject* hold,
                          std::function<void(lp::SceneObject& lip, lp::SceneObject* hold)> arrived);

  static void Win(const lp::Weak<lp::SceneObject>& effect);
  // The end girl's figure (the animated object's child "Figure") becomes the full character.
  static void DressGirl(const lp::Weak<lp::Animator>& endgirlani);
  // A burst of confetti over the end girl: the payoff as she takes the head lip, before the
  // win panel opens.
  static void Cheer(const lp::Weak<lp::Animator>& endgirlani);
  static void Fail(const lp::Weak<lp::SceneObject>& cameraposF,
                   const lp::Weak<lp::Animator>& endgirlani);
};
