// Finale one's steps, each continuing in the completion of one of its tweens.
#include "finale/End_1.h"

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "core/GameFlow.h"
#include "finale/StagedFinale.h"
#include "finale/casetransani.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "runner/CameraManager.h"
#include "runner/SmallPlayer.h"

namespace {
// Reads the target's position once, when the move starts. If either object is gone the handle
// comes back empty; callers test it before chaining, so a step hung on that move does not run.
lp::TweenHandle MoveTo(const lp::Weak<lp::SceneObject>& who, const lp::Weak<lp::SceneObject>& where,
                       float duration) {
  lp::SceneObject* o = who.Get();
  lp::SceneObject* aim = where.Get();
  if (!o || !aim) return {};
  return lp::Tweens::Move(o->GetTransform(), aim->GetTransform().Position(), duration);
}

CameraManager* Rig() { return GameFlow::Part(&PlayState::cameramanager); }
}  // namespace

void End_1::Start() { StagedFinale::DressGirl(endgirlani); }

// Starts the first leg, after which completions carry the run: WalkOn, then Arrive, which starts
// both the head lip's timer and the long hold before Finish. The walk needs at least one lip; with
// none, only the far camera move starts.
void End_1::endshow(lp::SceneObject* /*end*/) {
  ModelList* chain = GameFlow::Part(&PlayState::model);
  SmallPlayer* companion = GameFlow::Part(&PlayState::smallplayer);
  if (!chain || !companion) {
    lp::Debug::LogError("finale one '" + Owner().Name() + "' needs the chain and the companion");
    return;
  }
  // These references are stored before any tween starts, because the later steps run after this
  // call has returned and read them from the members.
  chain_ = &chain->Owner();
  const StagedFinale::Companion cast = StagedFinale::Cast(*companion);
  companion_ = cast.owner;
  companionAni_ = cast.animator;
  figure_ = cast.figure;
  model_ = chain;
  const int n = chain->Count();
  if (n >= 1) {
    if (casetransani* packer = caseani.Get()) packer->End1liptoendpos(*chain, 0.1f);
    // A tenth of a second per lip, the same 0.1 that is handed to the case: 12 lips walk for 1.2
    // s.
    const float walk = static_cast<float>(n) * 0.1f;
    MoveTo(chain_, listpos, walk);
    // Completions hold the finale weakly, since it may be destroyed while a tween is still
    // running.
    lp::Weak<End_1> weakSelf(this);
    if (const lp::TweenHandle tween = MoveTo(companion_, listpos, walk))
      tween.SetEase(lp::Ease::Linear).OnComplete([weakSelf] {
        if (End_1* self = weakSelf.Get()) self->WalkOn();
      });
  }
  if (CameraManager* rig = Rig()) rig->CameraDoMoveFar(cameraposF.Get(), 2);
}

// Both moves take 2 s but end at different spots. Only the companion's completion leads on, so a
// missing chain does not hold up the run.
void End_1::WalkOn() {
  if (const lp::TweenHandle tween = MoveTo(chain_, lipendpos, 2)) tween.SetEase(lp::Ease::Linear);
  lp::Weak<End_1> weakSelf(this);
  if (const lp::TweenHandle tween = MoveTo(companion_, endpos, 2))
    tween.SetEase(lp::Ease::Linear).OnComplete([weakSelf] {
      if (End_1* self = weakSelf.Get()) self->Arrive();
    });
}

// Two timers run from here: the head lip is taken after 0.3 s, and Finish follows after 0.2 + 6 =
// 6.2 s. The second hangs on the companion's figure, so Finish is not reached from here without
// it.
void End_1::Arrive() {
  if (CameraManager* rig = Rig()) rig->CameraDoMove(camerapos.Get(), 2);
  lp::Weak<End_1> weakSelf(this);
  if (lp::SceneObject* figure = figure_.Get()) {
    lp::Weak<lp::SceneObject> figureObject(figure);
    lp::Tweens::LocalRotate(figure->GetTransform(), StagedFinale::kFacingCamera, 0.2f)
        .OnComplete([weakSelf, figureObject] {
          lp::SceneObject* f = figureObject.Get();
          if (!f) return;
          // The figure already has this angle, so the tween shows no motion and serves as a 6 s
          // wait.
          lp::Tweens::LocalRotate(f->GetTransform(), StagedFinale::kFacingCamera, 6)
              .OnComplete([weakSelf] {
                if (End_1* self = weakSelf.Get()) self->Finish();
              });
        });
  }
  // The companion already stands at endpos after WalkOn, so this move is in effect a 0.3 s delay.
  if (const lp::TweenHandle hold = MoveTo(companion_, endpos, 0.3f))
    hold.SetEase(lp::Ease::Linear).OnComplete([weakSelf] {
      if (End_1* self = weakSelf.Get()) self->HoldHeadLip();
    });
  if (lp::Animator* girl = endgirlani.Get()) girl->SetTrigger("win");
  if (lp::Animator* figure = companionAni_.Get()) figure->SetTrigger("end1win");
}

void End_1::HoldHeadLip() {
  StagedFinale::Cheer(endgirlani);
  StagedFinale::TakeHeadLip(model_.Get(), handpos.Get(),
                            [](lp::SceneObject& lip, lp::SceneObject* hold) {
                              if (!hold) return;
                              lp::Transform& t = lip.GetTransform();
                              // Parent first: the position and angles set next are local, so they
                              // count from the hold point only once the lip hangs under it.
                              t.SetParent(&hold->GetTransform(), true);
                              t.SetLocalPosition({-0.0395f, 0.0365f, 0.0266f});
                              t.SetLocalEulerAngles({73, 0, 60});
                            });
}

void End_1::Finish() { StagedFinale::Win(effect); }

void End_1::endF() { StagedFinale::Fail(cameraposF, endgirlani); }

// Only the references set in the scene are listed; the private working values are filled by
// endshow.
LP_REGISTER_COMPONENT(End_1, LP_FIELD(End_1, listpos), LP_FIELD(End_1, endpos),
                      LP_FIELD(End_1, lipendpos), LP_FIELD(End_1, caseani),
                      LP_FIELD(End_1, endgirlani), LP_FIELD(End_1, camerapos),
                      LP_FIELD(End_1, cameraposF), LP_FIELD(End_1, handpos),
                      LP_FIELD(End_1, effect));
