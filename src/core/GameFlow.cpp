// The door to the live level: who opened it, checked through the owner's weak handle.
#include "core/GameFlow.h"

#include "core/G.h"

namespace {

struct Door {
  GameFlow* flow = nullptr;
  const PlayState* state = nullptr;
  lp::Weak<lp::Object> owner;
};

Door& TheDoor() {
  static Door door;
  return door;
}

// The door's flow, or null once its owner is gone.
const Door* OpenDoor() {
  const Door& door = TheDoor();
  return door.owner.Get() ? &door : nullptr;
}

}  // namespace

void GameFlow::Open(const PlayState& state, const lp::Weak<lp::Object>& owner) {
  TheDoor() = Door{this, &state, owner};
}

GameFlow* GameFlow::Live() {
  const Door* door = OpenDoor();
  return door ? door->flow : nullptr;
}

const PlayState* GameFlow::State() {
  const Door* door = OpenDoor();
  return door ? door->state : nullptr;
}

bool GameFlow::InPhase(GamePhase phase) {
  const PlayState* state = State();
  return state && state->gp == phase;
}

int32_t GameFlow::CurrentLevel() {
  const PlayState* state = State();
  return state ? state->curLevel : G::LevelNum;
}

GameFlow::LevelHandle GameFlow::CurrentLevelHandle() {
  const Door* door = OpenDoor();
  return door ? door->owner : LevelHandle();
}

bool GameFlow::IsCurrent(const LevelHandle& level) {
  const Door* door = OpenDoor();
  return door && level.Get() && level == door->owner;
}
