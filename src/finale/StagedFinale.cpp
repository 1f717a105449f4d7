/*
 * Supplies the shared steps of the staged finales as static functions that keep nothing between
 * calls. The caller chooses the order and passes in its own objects, mostly as weak handles, and a
 * missing one skips just the work that needs it. TakeHeadLip reports back through a callback when
 * its move completes, so whatever must follow the lip's arrival belongs there. Win and Fail reach
 * the rest of the game through GameFlow.
 */
#include "finale/StagedFinale.h"

#include <utility>

#include "chain/FinaleReport.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "core/GameFlow.h"
#include "finale/EndGirlModel.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "runner/CameraManager.h"
#include "runner/SmallPlayer.h"

StagedFinale::Companion StagedFinale::Cast(SmallPlayer& companion) {
  Companion cast;
  cast.owner = &companion.Owner();
  cast.animator = companion.Owner().GetComponentInChildren<lp::Animator>();
  // Without an animator the companion itself turns, so the hold still times the ending.
  cast.figure = cast.animator ? &cast.animator->Owner() : &companion.Owner();
  return cast;
}

void StagedFinale::TakeHeadLip(
    ModelList* chain, lp::SceneObject* hold,
    std::function<void(lp::SceneObject& lip, lp::SceneObject* hold)> arrived) {
  Lip* head = chain ? chain->At(0) : nullptr;
  // On this early return arrived is never called, so an ending that hangs on it would not
  // continue.
  if (!head || !hold) return;
  lp::Transform& t = head->GetTransform();
  t.SetParent(&hold->GetTransform(), true);
  lp::Weak<lp::SceneObject> lip(&head->Owner());
  lp::Weak<lp::SceneObject> weakHold(hold);
  // A lip destroyed before the move completes also drops the call to arrived.
  lp::Tweens::Move(t, hold->GetTransform().Position(), 0)
      .OnComplete([lip, weakHold, arrived = std::move(arrived)] {
        if (lp::SceneObject* l = lip.Get()) arrived(*l, weakHold.Get());
      });
}

// The effect is optional: without it the win is still reported and handed over. The report comes
// first, so it is made even when no GameFlow is live.
void StagedFinale::Win(const lp::Weak<lp::SceneObject>& effect) {
  if (lp::SceneObject* shown = effect.Get()) shown->SetActive(true);
  FinaleReport::Win("100");
  if (GameFlow* flow = GameFlow::Live())
    flow->WinHandOver("100");
  else
    lp::Debug::LogError("no result screen to hand the reward " + std::string("100") + " to");
}

void StagedFinale::DressGirl(const lp::Weak<lp::Animator>& endgirlani) {
  lp::Animator* girl = endgirlani.Get();
  if (!girl) return;
  // Looks at the animated object's children without descending further, and dresses the first
  // match only.
  for (lp::Transform* child : girl->GetTransform().Children())
    if (child->Owner().Name() == "Figure") {
      DressEndGirl(child->Owner());
      return;
    }
  lp::Debug::LogError("end girl '" + girl->Owner().Name() + "' has no 'Figure' to dress");
}

void StagedFinale::Cheer(const lp::Weak<lp::Animator>& endgirlani) {
  lp::Animator* girl = endgirlani.Get();
  if (!girl) return;
  // As a child of the girl, the burst keeps its place 2.6 units above her origin if she moves.
  lp::SceneObject* burst = lp::Engine::Get().CreateObject("Cheer", &girl->GetTransform());
  burst->GetTransform().SetLocalPosition({0, 2.6f, 0});
  auto* confetti = burst->AddComponent<lp::ParticleSystem>();
  confetti->burstCount = 48;
  confetti->startSpeed = 4.5f;
  confetti->startSize = 0.22f;
  confetti->duration = 1.4f;
  confetti->startColor = {1.0f, 0.45f, 0.7f, 1};
  confetti->Play();
}

// The camera and the girl are handled independently, so losing one does not stop the other.
void StagedFinale::Fail(const lp::Weak<lp::SceneObject>& cameraposF,
                        const lp::Weak<lp::Animator>& endgirlani) {
  if (CameraManager* rig = GameFlow::Part(&PlayState::cameramanager))
    rig->CameraDoMoveFar(cameraposF.Get(), 2);
  if (lp::Animator* girl = endgirlani.Get()) girl->SetTrigger("fail");
}
