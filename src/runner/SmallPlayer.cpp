// Companion moves; every animator call is skipped quietly when the model has no animator.
#include "runner/SmallPlayer.h"

#include "core/GameFlow.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"

// Plays a companion's animations and moves it, alongside its target while running and onto scene
// objects at the end. InitSmallPlayer looks up the animator that Trigger fires, so run, endF and
// endW go through it. endW and SET_Parent each reparent the companion first and then tween it.
void SmallPlayer::InitSmallPlayer() { ani = Owner().GetComponentInChildren<lp::Animator>(); }

void SmallPlayer::XMove() {
  run();
  lp::SceneObject* follow = target.Get();
  if (!follow) return;
  lp::Transform& t = GetTransform();
  glm::vec3 p = t.Position();
  // Only x is copied; y and z stay as they were.
  p.x = follow->GetTransform().Position().x;
  t.SetPosition(p);
}

void SmallPlayer::run() { Trigger("run"); }

void SmallPlayer::endF() { Trigger("endf"); }

void SmallPlayer::Trigger(const char* name) {
  if (lp::Animator* animator = ani.Get()) animator->SetTrigger(name);
}

void SmallPlayer::endW() {
  lp::SceneObject* platform = lp::FindObject("HeartSmall");
  if (!platform) {
    lp::Debug::LogError("no scene object named 'HeartSmall'; the companion stays where it is");
    return;
  }
  lp::Transform& t = GetTransform();
  t.SetParent(&platform->GetTransform(), true);
  lp::Weak<SmallPlayer> weakSelf(this);
  // The turn comes first, then its callback fires the trigger and starts a slide to the platform's
  // origin, 0.4 s in all. The weak reference covers a companion destroyed during the turn.
  lp::Tweens::Rotate(t, {0, 180, 0}, 0.2f).OnComplete([weakSelf] {
    SmallPlayer* self = weakSelf.Get();
    if (!self) return;
    self->Trigger("endw");
    lp::Tweens::LocalMove(self->GetTransform(), {0, 0, 0}, 0.2f);
  });
}

void SmallPlayer::SET_Parent() {
  const GameFlow* flow = GameFlow::Live();
  lp::Transform* counter = flow ? flow->CounterTransform() : nullptr;
  if (!counter) {
    lp::Debug::LogError("no heart counter to carry the companion");
    return;
  }
  lp::Transform& t = GetTransform();
  t.SetParent(counter, true);
  lp::Tweens::MoveY(t, -1.5f, 1);
}

LP_REGISTER_COMPONENT(SmallPlayer, LP_FIELD(SmallPlayer, target), LP_FIELD(SmallPlayer, ani));
