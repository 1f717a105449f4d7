// What the board, the hand and the pit share when something touches them: only chain members
// count, only while the run is on, each such touch plays the warning haptic first, and a chain
// of one is never cut.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

#include "platform/physics.h"

class ModelList;

struct HazardContact {
  ModelList* chain = nullptr;  // null when the scene has no chain
  int32_t membersBefore = 0;   // the chain's length and heart total at the touch
  int32_t heartsBefore = 0;

  bool CanCut() const;          // more than one member: a cut still leaves a chain
  void PushRunnerBack() const;  // the knock-back: shake, thud, and the runner pushed back
  // What a cut cost, told at once: the hazard's own sound (none: null), a "lose" for every member
  // gone, the hearts lost as a red "-N" over `where`, a short shake and a red flash over the
  // screen. Nothing when the touch cost nothing.
  void AnswerCut(const char* hazardSound, const glm::vec3& where) const;
};

// The name of the full-screen image the loss flash lights up (kept transparent otherwise).
inline constexpr const char* kLossFlashName = "LossFlash";
// Lights the loss flash and lets it fade; nothing without one in the scene.
void FlashLoss();

// A chain member's touch during the run: plays the warning haptic and finds the chain. Nothing
// for any other object, or outside the phase `Play` (before the start, after the finish, or
// while no controller is live).
std::optional<HazardContact> MemberContact(lp::Collider& other);
