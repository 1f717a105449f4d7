// What the board, the hand and the pit share when something touches them: only chain members
// count, only while the run is on, each such touch plays the warning haptic first, and a chain
// of one is never cut.
#pragma once

#include <optional>

#include "platform/physics.h"

class ModelList;

struct HazardContact {
  ModelList* chain = nullptr;  // null when the scene has no chain

  bool CanCut() const;          // more than one member: a cut still leaves a chain
  void PushRunnerBack() const;  // the knock-back: shake, thud, and the runner pushed back
};

// A chain member's touch during the run: plays the warning haptic and finds the chain. Nothing
// for any other object, or outside the phase `Play` (before the start, after the finish, or
// while no controller is live).
std::optional<HazardContact> MemberContact(lp::Collider& other);
