// Cube reaction to the climber.
#include "finale/End_cubeAni.h"

#include "core/G.h"
#include "platform/rendering.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/tween.h"

namespace {
// Changes the width alone: y and z keep the values they have at the moment of the call.
lp::TweenHandle ScaleX(lp::Transform& t, float x, float duration) {
  glm::vec3 s = t.LocalScale();
  s.x = x;
  return lp::Tweens::Scale(t, s, duration).SetEase(lp::Ease::Linear);
}
}  // namespace

void End_cubeAni::Start() {
  if (auto* renderer = GetComponent<lp::MeshRenderer>()) material = renderer->OwnMaterial();
}

// Other colliders passing through are ignored; the tag decides, both here and on exit.
void End_cubeAni::OnTriggerEnter(lp::Collider& other) {
  if (!other.Owner().CompareTag(G::Tag::END)) return;
  if (auto* renderer = GetComponent<lp::MeshRenderer>()) renderer->material = materialShow;
  ScaleX(GetTransform(), 3.5f, 0.1f);
}

void End_cubeAni::OnTriggerExit(lp::Collider& other) {
  if (!other.Owner().CompareTag(G::Tag::END)) return;
  // The tween may finish after the cube is destroyed, so the callback holds a weak handle and
  // checks it.
  lp::Weak<End_cubeAni> weakSelf(this);
  ScaleX(GetTransform(), 2.5f, 0.1f).OnComplete([weakSelf] {
    End_cubeAni* self = weakSelf.Get();
    if (!self) return;
    if (auto* renderer = self->GetComponent<lp::MeshRenderer>())
      renderer->material = self->material;
    // Switched off only once the narrowing is done, so for 0.1 s after the climber leaves, the
    // cube can still react to it.
    if (auto* collider = self->GetComponent<lp::Collider>()) collider->SetEnabled(false);
  });
}

LP_REGISTER_COMPONENT(End_cubeAni, LP_FIELD(End_cubeAni, materialShow));
