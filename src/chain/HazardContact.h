// What the board, the hand and the pit share when something touches them: only chain members
// count, each such touch plays the warning haptic first, and a chain of one is never cut.
#pragma once

#include <optional>

#include "platform/physics.h"

class GameManager;
class ModelList;

struct HazardContact {
  GameManager* gm = nullptr;
  ModelList* chain = nullptr;  // null when the scene has no chain

  bool CanCut() const;  // more than one member: a cut still leaves a chain
  void PushRunnerBack() const;
};

// A chain member's touch: plays the warning haptic and finds the controller and the chain.
// Nothing for any other object, while no controller is live, or once the run has finished.
std::optional<HazardContact> MemberContact(lp::Collider& other);
