// Finale two's steps.
#include "finale/End_2.h"

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "core/GameFlow.h"
#include "finale/StagedFinale.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "runner/CameraManager.h"
#include "runner/SmallPlayer.h"

namespace {
// Callers test the result, so without a camera manager the finale still runs and only its camera
// moves are skipped.
CameraManager* Rig() { return GameFlow::Part(&PlayState::cameramanager); }
}  // namespace

void End_2::Start() { StagedFinale::DressGirl(endgirlani); }

// Sends the chain and the companion to the same endpos over the same time, while BodyShow hides
// the lips one by one. The companion's arrival then drives the rest: Arrive, AfterTurn, and from
// there HideHeadLip and Finish.
void End_2::endshow(lp::SceneObject* /*end*/) {
  ModelList* chain = GameFlow::Part(&PlayState::model);
  SmallPlayer* companion = GameFlow::Part(&PlayState::smallplayer);
  lp::SceneObject* end = endpos.Get();
  if (!chain || !companion || !end) {
    lp::Debug::LogError("finale two '" + Owner().Name() +
                        "' needs the chain, the companion and its endpos");
    return;
  }
  model_ = chain;
  const StagedFinale::Companion cast = StagedFinale::Cast(*companion);
  companion_ = cast.owner;
  companionAni_ = cast.animator;
  figure_ = cast.figure;
  const int32_t n = chain->Count();
  // A tenth of a second per lip plus one: 12 lips give 2.2 s, and an empty chain still walks for 1
  // s. It must be set before smallplayermove, which uses it for the companion and the camera.
  walk_ = static_cast<float>(n) * 0.1f + 1;
  lp::Tweens::Move(chain->GetTransform(), end->GetTransform().Position(), walk_)
      .SetEase(lp::Ease::Linear);
  smallplayermove(chain->liplist, n);
  if (n >= 1) StartRoutine(BodyShow(chain, n - 1), "BodyShow");
}

// Neither argument is used; the companion, the target and the duration come from the members
// endshow has just filled.
void End_2::smallplayermove(std::vector<lp::Weak<Lip>>& /*list*/, int32_t /*count*/) {
  if (lp::Animator* ani = companionAni_.Get()) ani->SetTrigger("end2win");
  lp::SceneObject* companion = companion_.Get();
  lp::SceneObject* end = endpos.Get();
  if (companion && end) {
    lp::Weak<End_2> weakSelf(this);
    lp::Tweens::Move(companion->GetTransform(), end->GetTransform().Position(), walk_)
        .SetEase(lp::Ease::Linear)
        .OnComplete([weakSelf] {
          if (End_2* self = weakSelf.Get()) self->Arrive();
        });
  }
  if (CameraManager* rig = Rig()) rig->CameraDoMoveFar(cameraposF.Get(), walk_);
}

// Each run waits, hides one lip and starts the next run one index lower, from the back of the
// chain to the front. With 4 lips it hides 3, 2 and 1, and the run for 0 stops, leaving the first
// lip showing. The chain is held weakly because it may go away during a wait.
lp::Routine End_2::BodyShow(lp::Weak<ModelList> liplist, int32_t i) {
  co_await lp::WaitForSeconds(0.1f);
  if (i < 1) co_return;
  ModelList* chain = liplist.Get();
  if (Lip* lip = chain ? chain->At(i) : nullptr) {
    lip->startmove = false;
    lip->Owner().SetActive(false);
  }
  // Reached even when no lip was found at i, so a gap does not end the countdown.
  StartRoutine(BodyShow(liplist, i - 1), "BodyShow");
}

// The close camera move waits for the 0.2 s turn to end, so it and all later steps depend on the
// companion's figure being there.
void End_2::Arrive() {
  lp::Weak<End_2> weakSelf(this);
  if (lp::SceneObject* figure = figure_.Get())
    lp::Tweens::LocalRotate(figure->GetTransform(), StagedFinale::kFacingCamera, 0.2f)
        .OnComplete([weakSelf] {
          if (End_2* self = weakSelf.Get()) self->AfterTurn();
        });
  if (lp::Animator* girl = endgirlani.Get()) girl->SetTrigger("win");
  if (lp::Animator* ani = companionAni_.Get()) ani->SetTrigger("end2show");
}

void End_2::AfterTurn() {
  if (CameraManager* rig = Rig()) rig->CameraDoMove(camerapos.Get(), 2);
  lp::SceneObject* figure = figure_.Get();
  if (!figure) return;
  lp::Weak<End_2> weakSelf(this);
  // Both tweens aim at the angle the figure already has, so they act as timers. Counted from
  // Arrive, the head lip goes after 0.2 + 0.3 = 0.5 s and Finish comes after 0.2 + 6 = 6.2 s.
  lp::Tweens::LocalRotate(figure->GetTransform(), StagedFinale::kFacingCamera, 6)
      .OnComplete([weakSelf] {
        if (End_2* self = weakSelf.Get()) self->Finish();
      });
  lp::Tweens::LocalRotate(figure->GetTransform(), StagedFinale::kFacingCamera, 0.3f)
      .OnComplete([weakSelf] {
        if (End_2* self = weakSelf.Get()) self->HideHeadLip();
      });
}

// The hold point is passed on, but the callback ignores it: here the lip is switched off where it
// is rather than placed in the hand.
void End_2::HideHeadLip() {
  StagedFinale::Cheer(endgirlani);
  StagedFinale::TakeHeadLip(
      model_.Get(), handpos.Get(),
      [](lp::SceneObject& lip, lp::SceneObject* /*hold*/) { lip.SetActive(false); });
}

void End_2::Finish() { StagedFinale::Win(effect); }

void End_2::endF() { StagedFinale::Fail(cameraposF, endgirlani); }

LP_REGISTER_COMPONENT(End_2, LP_FIELD(End_2, endpos), LP_FIELD(End_2, endgirlani),
                      LP_FIELD(End_2, camerapos), LP_FIELD(End_2, cameraposF),
                      LP_FIELD(End_2, effect), LP_FIELD(End_2, handpos));
