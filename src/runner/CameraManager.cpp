// Follow, pull, framing moves, shakes and the two elastic routines of the camera rig.
#include "runner/CameraManager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/GameFlow.h"
#include "platform/game_time.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "runner/Damping.h"
#include "runner/Player.h"

namespace {
// Accepts null and passes it on, so Awake can climb the parents without checking each level.
lp::SceneObject* ParentObject(lp::SceneObject* o) {
  lp::Transform* parent = o ? o->GetTransform().Parent() : nullptr;
  return parent ? &parent->Owner() : nullptr;
}
}  // namespace

// Each level of the rig carries its own motion, so they add up without overwriting one another:
// the camera shakes, cameraParent eases to the pull, cameraRoot follows and kicks, cameraElastic
// is drawn back. A missing level leaves it and those above it null.
void CameraManager::Awake() {
  self = &Owner();
  cameraParent = ParentObject(&Owner());
  cameraRoot = ParentObject(cameraParent.Get());
  cameraElastic = ParentObject(cameraRoot.Get());
  if (!cameraElastic)
    lp::Debug::LogError("camera '" + Owner().Name() +
                        "' needs three levels of parents; the rig will not follow");
}

void CameraManager::Start() {
  lp::SceneObject* root = cameraRoot.Get();
  lp::SceneObject* followed = taget.Get();
  if (!root || !followed) {
    if (!followed) lp::Debug::LogError("camera rig has nothing to follow");
    return;
  }
  // The gap set up in the scene becomes the follow offset, so the root must already stand where it
  // should relative to the runner.
  distancePlayer = root->GetTransform().Position() - followed->GetTransform().Position();
}

void CameraManager::Update() {
  if (lp::Input::GetKeyDown(lp::Key::A)) ShakeYCamera();
}

void CameraManager::LateUpdate() {
  // With following off, the root's position belongs to the framing tweens; writing it here as well
  // would fight them. The kick and the pull pause too.
  if (!isFollowTaget) return;
  lp::SceneObject* root = cameraRoot.Get();
  lp::SceneObject* followed = taget.Get();
  if (!root || !followed) return;
  const float dt = lp::Time::DeltaTime();
  const std::optional<float> steered = RunnerSideways(*followed);
  const float sideways = steered.value_or(0.0f);
  aimFollowPos = followed->GetTransform().LocalPosition() + distancePlayer;
  // Only a share of the steering moves the aim: 2 units sideways with sideFollow 0.5 shifts it by
  // 1.
  aimFollowPos.x += sideways * sideFollow;
  lp::Transform& rootT = root->GetTransform();
  // Last frame's kick is taken off first, otherwise the damping would treat the wobble as real
  // movement and the root would drift.
  cameraRootPos = rootT.LocalPosition() - kickApplied_;
  // Each axis is damped separately, towards its aim scaled by followRatio: an aim of 3 with ratio
  // 0.5 settles at 1.5.
  for (int a = 0; a < 3; ++a)
    cameraRootPos[a] = Damping::SmoothDamp(
        cameraRootPos[a], aimFollowPos[a] * followRatio[a], curFollowSpeed[a],
        lp::Time::FixedDeltaTime() * followSpeed[a], Damping::kNoSpeedLimit, dt);
  // However fast the finger swerves, the damping never leaves the runner, nor the heart counter
  // floating ahead of it, out of view.
  const float runnerX = followed->GetTransform().LocalPosition().x + sideways + distancePlayer.x;
  float lo = runnerX - sideSlack, hi = runnerX + sideSlack;
  const GameFlow* flow = GameFlow::Live();
  if (const lp::Transform* counter = flow ? flow->CounterTransform() : nullptr) {
    const float counterX = counter->Position().x + distancePlayer.x;
    // Narrows the runner's range to what also keeps the counter in view. With runnerX 2, sideSlack
    // 1, counterX 6 and counterSlack 1.5, lo is 4.5 and hi is 3, so both become 4; std::clamp
    // needs lo no greater than hi.
    lo = std::max(lo, counterX - counterSlack);
    hi = std::min(hi, counterX + counterSlack);
    if (lo > hi) lo = hi = (runnerX + counterX) * 0.5f;  // too far apart for both: between them
  }
  const float bounded = std::clamp(cameraRootPos.x, lo, hi);
  // Applies only when a runner model was found. Clearing the speed keeps the damping from pushing
  // on against the limit next frame.
  if (steered && bounded != cameraRootPos.x) {
    cameraRootPos.x = bounded;
    curFollowSpeed.x = 0;
  }
  kickApplied_ = KickOffset();
  rootT.SetLocalPosition(cameraRootPos + kickApplied_);
  if (lp::SceneObject* parent = cameraParent.Get()) {
    lp::Transform& t = parent->GetTransform();
    const glm::vec3 p = t.LocalPosition();
    // Covers a dt-sized part of the remaining gap, about a sixtieth per frame at 60 fps; the clamp
    // prevents overshooting on a frame longer than a second.
    t.SetLocalPosition(p + (pullPos - p) * std::clamp(dt, 0.0f, 1.0f));
  }
}

// Measures how far the model stands from its followed object in world x. No value means no runner
// or model, which LateUpdate keeps apart from a real offset of 0.
std::optional<float> CameraManager::RunnerSideways(lp::SceneObject& followed) const {
  const Player* runner = followed.GetComponent<Player>();
  const lp::SceneObject* model = runner ? runner->modelParent.Get() : nullptr;
  if (!model) return std::nullopt;
  return model->GetTransform().Position().x - followed.GetTransform().Position().x;
}

void CameraManager::KickCamera(float strength, float duration) {
  kickStrength_ = strength;
  // The minimum keeps KickOffset from dividing by zero. A new kick replaces the one still running.
  kickDuration_ = std::max(0.01f, duration);
  kickLeft_ = kickDuration_;
}

// A damped wobble, sideways and a little up and down, fading to nothing over the kick.
glm::vec3 CameraManager::KickOffset() {
  if (kickLeft_ <= 0) return glm::vec3(0.0f);
  kickLeft_ = std::max(0.0f, kickLeft_ - lp::Time::DeltaTime());
  const float age = kickDuration_ - kickLeft_;
  const float fade = kickLeft_ / kickDuration_;
  const float wobble = 2 * 3.14159265f * 14.0f * age;
  return glm::vec3(std::sin(wobble), 0.5f * std::cos(wobble * 1.3f), 0) * kickStrength_ * fade;
}

// The aim's position is read once, so later movement of the aim is not followed. Without an aim
// the root only turns.
void CameraManager::MoveRootTo(lp::SceneObject* aim, const glm::vec3& euler, float time) {
  lp::SceneObject* root = cameraRoot.Get();
  if (!root) return;
  if (aim) lp::Tweens::Move(root->GetTransform(), aim->GetTransform().Position(), time);
  lp::Tweens::Rotate(root->GetTransform(), euler, time);
}

void CameraManager::CameraDoMove(lp::SceneObject* aim, float time) {
  isFollowTaget = false;
  MoveRootTo(aim, {5, 0, 0}, time);
}

void CameraManager::CameraDoMoveFar(lp::SceneObject* aim, float time) {
  isFollowTaget = false;
  MoveRootTo(aim, {10, 0, 0}, time);
}

void CameraManager::CameraDorotate() {
  // Following may stay on here, since LateUpdate writes positions and never rotation.
  if (lp::SceneObject* root = cameraRoot.Get())
    lp::Tweens::Rotate(root->GetTransform(), {5, 0, 0}, 1);
}

void CameraManager::CameraDoendMove(lp::SceneObject* aim, float time) {
  lp::SceneObject* root = cameraRoot.Get();
  if (!root) return;
  lp::Transform& t = root->GetTransform();
  if (aim) {
    // The callback runs only after the move, when the root may be gone, hence the weak reference.
    // Without an aim there is no move and so no scaling back to 1.
    lp::Weak<lp::SceneObject> weakRoot(root);
    lp::Tweens::Move(t, aim->GetTransform().Position(), time).OnComplete([weakRoot] {
      if (lp::SceneObject* r = weakRoot.Get()) lp::Tweens::Scale(r->GetTransform(), 1.0f, 1);
    });
  }
  lp::Tweens::Rotate(t, {23, 180, 0}, time);
}

void CameraManager::MergeCamera() {
  lp::SceneObject* root = cameraRoot.Get();
  if (!root) return;
  lp::Tweens::Move(root->GetTransform(), {0, 2.5f, -5.18f}, 1);
  lp::Tweens::Rotate(root->GetTransform(), {11, 0, 0}, 1);
}

void CameraManager::End() {
  lp::SceneObject* root = cameraRoot.Get();
  lp::Transform* child = root ? root->GetTransform().GetChild(0) : nullptr;
  if (!child) return;
  lp::Tweens::LocalMove(*child, {0, 0.5f, 0}, 1);
  lp::Tweens::LocalRotate(*child, {0, 0, 0}, 1);
}

void CameraManager::Shake(float duration, float strength, int vibrato, float randomness) {
  lp::Tweens::ShakePosition(GetTransform(), duration, strength, vibrato, randomness, false);
}

// The shake field packs duration, strength, vibrato and randomness into x, y, z and w; the cast
// drops any fraction of z.
void CameraManager::ShakeCamera() { Shake(shake.x, shake.y, static_cast<int>(shake.z), shake.w); }
void CameraManager::ShakeCameraSmall() { Shake(0.15f, 0.03f, 1, shake.w); }
void CameraManager::ShakeCameraMedium() { Shake(0.15f, 0.1f, 20, shake.w); }
void CameraManager::ShakeCameraStrong() { Shake(0.2f, 0.2f, 50, shake.w); }
void CameraManager::ShakeYCamera() { Shake(0.1f, 0.1f, 1, shake.x); }

void CameraManager::SetPull(float value) { pullPos.z = -value; }

void CameraManager::PullCamera() {
  // Stopping the earlier run restarts the pull and keeps two routines from writing the same
  // position.
  StopRoutine("CameraElastic");
  StartRoutine(CameraElastic(), "CameraElastic");
}

void CameraManager::PullendCamera() { StartRoutine(CameraendElastic(), "CameraendElastic"); }

lp::Routine CameraManager::CameraElastic() {
  float time = 0.15f;
  // This is 1 / 0.15, turning the time left into progress: 0.075 seconds left gives t = 0.5 and z
  // = -0.5. The last pass clamps t to 1, and the rig stays at -1 afterwards.
  const float timeRatio = 6.6666665f;
  const float distance = 1;
  do {
    time -= lp::Time::DeltaTime();
    const float t = std::clamp(1 - time * timeRatio, 0.0f, 1.0f);
    if (lp::SceneObject* elastic = cameraElastic.Get())
      elastic->GetTransform().SetLocalPosition({0, 0, -distance * t});
    co_await lp::NextFrame();
  } while (time > 0);
}

lp::Routine CameraManager::CameraendElastic() {
  // Following stops first so that LateUpdate leaves the root to the tweens below, and it stays off
  // even when no counter is found.
  isFollowTaget = false;
  const GameFlow* flow = GameFlow::Live();
  lp::Transform* counter = flow ? flow->CounterTransform() : nullptr;
  lp::SceneObject* root = cameraRoot.Get();
  if (root && counter) {
    lp::Transform& t = root->GetTransform();
    // Keeping the world pose avoids a jump on reparenting; the tweens then work in the counter's
    // space, and the camera rides along with it.
    t.SetParent(counter, true);
    lp::Tweens::LocalMove(t, {0, 5, -10}, 0.5f);
    lp::Tweens::LocalRotate(t, {20, 0, 0}, 0.5f);
  } else if (!counter) {
    lp::Debug::LogError("no heart counter to hang the camera on");
  }
  co_await lp::NextFrame();
}

LP_REGISTER_COMPONENT(CameraManager, LP_FIELD(CameraManager, taget),
                      LP_FIELD(CameraManager, pullPos), LP_FIELD(CameraManager, followSpeed),
                      LP_FIELD(CameraManager, followRatio), LP_FIELD(CameraManager, shake),
                      LP_FIELD(CameraManager, isFollowTaget), LP_FIELD(CameraManager, sideFollow),
                      LP_FIELD(CameraManager, sideSlack), LP_FIELD(CameraManager, counterSlack));
LP_REGISTER_METHODS(CameraManager, LP_METHOD(CameraManager, CameraDorotate),
                    LP_METHOD(CameraManager, MergeCamera), LP_METHOD(CameraManager, End),
                    LP_METHOD(CameraManager, ShakeCamera),
                    LP_METHOD(CameraManager, ShakeCameraSmall),
                    LP_METHOD(CameraManager, ShakeCameraMedium),
                    LP_METHOD(CameraManager, ShakeCameraStrong),
                    LP_METHOD(CameraManager, ShakeYCamera), LP_METHOD(CameraManager, PullCamera),
                    LP_METHOD(CameraManager, PullendCamera));
