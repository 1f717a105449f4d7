// Cheer and slump poses.
#include "finale/FinalePose.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_loader.h"
#include "platform/scene_object.h"

// Stores the rest pose that LateUpdate offsets from. The search climbs from this object through
// its parents and is skipped when an animator is already set.
void FinalePose::Start() {
  basePosition_ = GetTransform().LocalPosition();
  baseRotation_ = GetTransform().LocalRotation();
  for (lp::Transform* t = &GetTransform(); t && !animator; t = t->Parent())
    animator = t->Owner().GetComponent<lp::Animator>();
}

bool FinalePose::Has(const std::vector<std::string>& states, const std::string& state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

// Each frame's pose is computed afresh from the rest pose and the state's time, so offsets never
// add up and the figure cannot drift.
void FinalePose::LateUpdate() {
  const lp::Animator* a = animator.Get();
  if (!a) return;
  const std::string& state = a->CurrentState();
  const float t = static_cast<float>(a->StateTime());
  lp::Transform& self = GetTransform();
  const bool playing = seconds <= 0 || t < seconds;
  if (playing && Has(cheer, state)) {
    // The absolute value turns each half wave into one hop: at a rate of 7 the figure lands about
    // every 0.45 s.
    self.SetLocalPosition(basePosition_ + glm::vec3(0, hop * std::abs(std::sin(t * rate)), 0));
    self.SetLocalRotation(baseRotation_);
  } else if (playing && Has(slump, state)) {
    // At 0.1 s k is 0.3, which lowers the figure by 0.045 and tilts it 5.4 and 3.6 degrees.
    const float k = std::min(t * 3, 1.0f);  // sinks over a third of a second, then stays
    self.SetLocalPosition(basePosition_ - glm::vec3(0, 0.15f * k, 0));
    self.SetLocalRotation(baseRotation_ * lp::QuatFromEuler({18 * k, 0, 12 * k}));
  } else {
    // Any other state, or a pose past its seconds, snaps straight back to rest.
    self.SetLocalPosition(basePosition_);
    self.SetLocalRotation(baseRotation_);
  }
}

LP_REGISTER_COMPONENT(FinalePose, LP_FIELD(FinalePose, animator), LP_FIELD(FinalePose, cheer),
                      LP_FIELD(FinalePose, slump), LP_FIELD(FinalePose, hop),
                      LP_FIELD(FinalePose, rate), LP_FIELD(FinalePose, seconds));
