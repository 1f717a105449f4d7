// The only file of the chain room that knows the flow controller.
#include "chain/ChainFlow.h"

#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "game/GameManager.h"
#include "runner/CameraManager.h"
#include "runner/Player.h"
#include "runner/SmallPlayer.h"

namespace {
GameManager* Manager() { return GameManager::instance.Get(); }
}  // namespace

bool ChainFlow::InPhase(GamePhase phase) {
  const GameManager* gm = Manager();
  return gm && gm->gp == phase;
}

ModelList* ChainFlow::Chain() { return Manager() ? Manager()->model.Get() : nullptr; }
Sign* ChainFlow::Counter() { return Manager() ? Manager()->sign.Get() : nullptr; }
Player* ChainFlow::Runner() { return Manager() ? Manager()->player.Get() : nullptr; }
SmallPlayer* ChainFlow::Companion() { return Manager() ? Manager()->smallplayer.Get() : nullptr; }
CameraManager* ChainFlow::Rig() { return Manager() ? Manager()->cameramanager.Get() : nullptr; }

std::string ChainFlow::BadTexture() { return Manager() ? Manager()->badTexture : std::string(); }

const lp::Template* ChainFlow::FoodTemplate(size_t index) {
  const GameManager* gm = Manager();
  if (!gm || index >= gm->foodObjs.size()) return nullptr;
  return &gm->foodObjs[index];
}

void ChainFlow::GameEnd(lp::SceneObject* tagobj) {
  if (GameManager* gm = Manager()) gm->GameEnd(tagobj);
}

void ChainFlow::GameOver() {
  if (GameManager* gm = Manager()) gm->GameOver();
}
