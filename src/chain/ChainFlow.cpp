// The only file of the chain room that knows the flow controller.
#include "chain/ChainFlow.h"

#include "chain/BOXhead.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "game/GameManager.h"
#include "runner/CameraManager.h"
#include "runner/Player.h"
#include "runner/SmallPlayer.h"

// Forwards the chain's questions and hand-overs to the current GameManager. Each call looks the
// controller up afresh, so nothing is cached between calls. The part getters pass a member pointer
// to GameManager::Part and return its result, while the others test the instance themselves.
bool ChainFlow::Live() { return GameManager::instance.Get() != nullptr; }

BOXhead* ChainFlow::BoxHead() { return GameManager::Part(&GameManager::boxhand); }

bool ChainFlow::InPhase(GamePhase phase) {
  const GameManager* gm = GameManager::instance.Get();
  return gm && gm->gp == phase;
}

ModelList* ChainFlow::Chain() { return GameManager::Part(&GameManager::model); }

Sign* ChainFlow::Counter() { return GameManager::Part(&GameManager::sign); }

Player* ChainFlow::Runner() { return GameManager::Part(&GameManager::player); }

SmallPlayer* ChainFlow::Companion() { return GameManager::Part(&GameManager::smallplayer); }

CameraManager* ChainFlow::Rig() { return GameManager::Part(&GameManager::cameramanager); }

std::string ChainFlow::BadTexture() {
  const GameManager* gm = GameManager::instance.Get();
  return gm ? gm->badTexture : std::string();
}

// The index is checked against the list's size, so with 3 templates index 3 gives null.
const lp::Template* ChainFlow::FoodTemplate(size_t index) {
  const GameManager* gm = GameManager::instance.Get();
  if (!gm || index >= gm->foodObjs.size()) return nullptr;
  // Points into the controller's own list, so the pointer should not be kept beyond that list's
  // life.
  return &gm->foodObjs[index];
}

void ChainFlow::GameEnd(lp::SceneObject* tagobj) {
  if (GameManager* gm = GameManager::instance.Get()) gm->GameEnd(tagobj);
}

void ChainFlow::GameOver() {
  if (GameManager* gm = GameManager::instance.Get()) gm->GameOver();
}
