// The camera rig: four nested objects, each with one job. The great-grandparent is pulled back
// by the elastic routine, the grandparent follows the runner (and takes the finale moves), the
// parent eases toward a pull point, and the camera itself shakes.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

class CameraManager : public lp::Component {
 public:
  lp::Weak<lp::SceneObject> cameraRoot;
  lp::Weak<lp::SceneObject> cameraParent;
  lp::Weak<lp::SceneObject> cameraElastic;
  lp::Weak<lp::SceneObject> self;
  lp::Weak<lp::SceneObject> taget;  // the runner
  glm::vec3 distancePlayer{0.0f};
  glm::vec3 aimFollowPos{0.0f};
  glm::vec3 cameraRootPos{0.0f};
  glm::vec3 pullPos{0.0f};
  glm::vec3 followSpeed{10.0f, 10.0f, 20.0f};  // smoothing times, in physics steps
  glm::vec3 followRatio{1.0f, 1.0f, 1.0f};
  glm::vec3 curFollowSpeed{0.0f};
  glm::vec4 shake{0.0f};  // duration, strength, vibrato, randomness
  bool isFollowTaget = true;
  // The runner steers up to its horizontal limit, wider than a phone's view of the road: the
  // rig takes this share of its sideways offset (damped like the rest of the follow), and never
  // lets the runner stand further than `sideSlack` from the middle of the view.
  float sideFollow = 0.7f;
  float sideSlack = 1.6f;
  float counterSlack = 1.8f;  // the same for the heart counter, further off and so wider in view

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void CameraDoMove(lp::SceneObject* aim, float time);
  void CameraDoMoveFar(lp::SceneObject* aim, float time);
  void CameraDorotate();
  void CameraDoendMove(lp::SceneObject* aim, float time);
  void MergeCamera();
  void End();

  void ShakeCamera();
  void ShakeCameraSmall();
  void ShakeCameraMedium();
  void ShakeCameraStrong();
  void ShakeYCamera();
  // A short jolt that fades: the hit of a loss. Drawn from no random numbers, so it changes
  // nothing of how a run plays out.
  void KickCamera(float strength = 0.16f, float duration = 0.25f);

  void SetPull(float value);
  void PullCamera();
  void PullendCamera();

  lp::Routine CameraElastic();
  lp::Routine CameraendElastic();

 private:
  void MoveRootTo(lp::SceneObject* aim, const glm::vec3& euler, float time);
  // The steered model's x offset from the carrier; nothing when what it follows steers nothing.
  std::optional<float> RunnerSideways(lp::SceneObject& followed) const;
  glm::vec3 KickOffset();
  // The jolt added to the root last frame, taken off again before the follow.
  glm::vec3 kickApplied_{0.0f};
  float kickLeft_ = 0;
  float kickDuration_ = 0;
  float kickStrength_ = 0;
  void Shake(float duration, float strength, int vibrato, float randomness);
};
