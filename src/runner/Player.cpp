// Steering, path following, push-back and the progress bar of the runner.
#include "runner/Player.h"

#include <glm/geometric.hpp>

#include "core/GameFlow.h"
#include "platform/engine.h"
#include "platform/game_time.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "runner/Damping.h"
#include "runner/GameSceneManager.h"

void Player::Awake() { trackFollower = GetComponent<lp::PathFollower>(); }

void Player::InitPlayer() {
  if (lp::SceneObject* model = modelParent.Get()) model->SetActive(true);
  self = &Owner();
  curVerticalSpeed = verticalSpeed;
  GameSceneManager* loader = GameFlow::Part(&PlayState::gameSceneManager);
  lp::PathFollower* follower = trackFollower.Get();
  if (!follower) {
    lp::Debug::LogError("runner '" + Owner().Name() + "' has no PathFollower; it cannot advance");
  } else if (!loader || loader->trackPaths.empty() || !loader->trackPaths[0]) {
    lp::Debug::LogError("runner '" + Owner().Name() + "' found no track path to follow");
  } else {
    follower->pathCreator = loader->trackPaths[0];
  }
  // The loader's: a staged finale's track has a stage point of the same name.
  Endpos = loader && loader->endPos ? loader->endPos.Get() : lp::FindObject("EndPos");
  if (!Endpos) lp::Debug::LogError("no scene object named 'EndPos'; the progress bar stays still");
}

void Player::ControlStart(glm::vec2 pos) {
  originMouseClickPos = pos;
  if (lp::SceneObject* model = modelParent.Get())
    darwOrigin = model->GetTransform().LocalPosition().x;
  darwOffset = 0;
}

void Player::ControlMove(glm::vec2 pos) {
  const float width = static_cast<float>(lp::Screen::DragWidth());
  if (width <= 0) return;
  darwOffset = darwSpeed * (pos.x - originMouseClickPos.x) / width;
}

void Player::ControlEnd(glm::vec2 /*pos*/) {}

void Player::ForwardMove() {
  if (!isForward) return;
  lp::PathFollower* follower = trackFollower.Get();
  if (!follower) return;
  follower->distanceTravelled += lp::Time::DeltaTime() * curVerticalSpeed;
  GetTransform().SetPosition(follower->GetPosition(follower->distanceTravelled));
  lp::SceneObject* look = target.Get();
  lp::Transform* lookParent = look ? look->GetTransform().Parent() : nullptr;
  if (!lookParent) return;
  const glm::vec3 ahead = follower->GetPosition(follower->distanceTravelled + rotationRatio);
  lookParent->SetPosition(ahead + 0.3f * lookParent->Forward());
}

void Player::PlayerMove() {
  darwSpeed = 9;
  const float dt = lp::Time::DeltaTime();
  if (isCanDarw) {
    const float goal = darwOrigin + darwOffset;
    lp::SceneObject* model = modelParent.Get();
    lp::SceneObject* look = target.Get();
    if (model) {
      lp::Transform& t = model->GetTransform();
      glm::vec3 p = t.LocalPosition();
      p.x = Damping::SmoothDamp(p.x, goal, curSpeed, smoothTime, maxSpeed, dt);
      t.SetLocalPosition(p);
    }
    if (look) {
      lp::Transform& t = look->GetTransform();
      glm::vec3 p = t.LocalPosition();
      p.x = Damping::SmoothDamp(p.x, goal, curTagetSpeed, 0, Damping::kNoSpeedLimit, dt);
      t.SetLocalPosition(p);
    }
    if (model) LimitPos(*model);
    if (look) LimitPos(*look);
    if (isForward && model && look)
      model->GetTransform().LookAt(look->GetTransform().Position(), {0, 1, 0});
  }
  if (ishandwait) {
    timer += dt;
    if (timer > 0.4f) {
      ishandwait = false;
      Resume();
    }
  }
  float value = 0;
  if (!ProgressValue(value)) return;
  if (GameFlow* flow = GameFlow::Live()) flow->ShowProgress(value);
}

bool Player::ProgressValue(float& value) const {
  const GameFlow* flow = GameFlow::Live();
  lp::SceneObject* front = flow ? flow->ChainFront() : nullptr;
  lp::SceneObject* end = Endpos.Get();
  if (!front || !end) return false;
  const float endDistance = glm::length(end->GetTransform().Position());
  if (endDistance <= 0) {
    if (!reportedNoEnd_) lp::Debug::LogError("'EndPos' stands at the world origin; no progress");
    reportedNoEnd_ = true;
    return false;
  }
  value = glm::length(front->GetTransform().Position()) / endDistance;
  return true;
}

void Player::LimitPos(lp::SceneObject& t) {
  lp::Transform& tr = t.GetTransform();
  glm::vec3 p = tr.LocalPosition();
  p.x = glm::clamp(p.x, -horizontalLimit, horizontalLimit);
  tr.SetLocalPosition(p);
}

// One push-back at a time. The carrier's z is tweened while the distance along the path stands
// still, so the runner resumes exactly where it was stopped. A second push-back started meanwhile
// would let the first one's end resume the advance under the second one's tweens: the distance
// would grow while z is held back, and the runner would leap forward when they end.
void Player::GoBack() {
  isForward = false;
  if (pushingBack_) return;
  pushingBack_ = true;
  StartRoutine(GoBackRoutine(), "GoBack");
}

// Moving on needs both holds over: a hand's hold ending during a push-back must not restart the
// advance under the push-back's tweens, nor a push-back's end cut a hand's hold short.
void Player::Resume() {
  if (pushingBack_ || ishandwait) return;
  isForward = true;
}

lp::Routine Player::GoBackRoutine() {
  co_await lp::WaitForSeconds(0);
  lp::Transform& carrier = GetTransform();
  const float z0 = carrier.Position().z;
  lp::Weak<Player> weakSelf(this);
  lp::SequenceHandle push = lp::Tweens::NewSequence();
  push.Append(lp::Tweens::MoveZ(carrier, z0 - 4, 1).SetEase(lp::Ease::OutQuint))
      .Append(lp::Tweens::MoveZ(carrier, z0, 1).SetEase(lp::Ease::Linear))
      .AppendCallback([weakSelf] {
        if (Player* p = weakSelf.Get()) {
          p->pushingBack_ = false;
          p->Resume();
        }
      });
  push.SetLink(&Owner());
}

// Each hold starts its own 0.4 s: left running on, the timer would end every later hold of the
// level within its first frame.
void Player::handwait() {
  isForward = false;
  ishandwait = true;
  timer = 0;
}

LP_REGISTER_COMPONENT(Player, LP_FIELD(Player, modelParent), LP_FIELD(Player, horizontalLimit),
                      LP_FIELD(Player, rotationRatio), LP_FIELD(Player, smoothTime),
                      LP_FIELD(Player, maxSpeed), LP_FIELD(Player, isCanDarw),
                      LP_FIELD(Player, isForward), LP_FIELD(Player, verticalSpeed),
                      LP_FIELD(Player, curVerticalSpeed), LP_FIELD(Player, target));
