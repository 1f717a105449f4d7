// The only file of the runner room that knows the rooms above it.
#include "runner/RunnerFlow.h"

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "game/GameManager.h"
#include "runner/GameSceneManager.h"
#include "ui/PlayUI.h"

GameSceneManager* RunnerFlow::Loader() {
  const GameManager* gm = GameManager::instance.Get();
  return gm ? gm->gameSceneManager.Get() : nullptr;
}

lp::SceneObject* RunnerFlow::ChainFront() {
  const GameManager* gm = GameManager::instance.Get();
  ModelList* chain = gm ? gm->model.Get() : nullptr;
  if (!chain || chain->liplist.empty()) return nullptr;
  Lip* front = chain->liplist.back().Get();
  return front ? &front->Owner() : nullptr;
}

lp::Transform* RunnerFlow::Counter() {
  const GameManager* gm = GameManager::instance.Get();
  Sign* counter = gm ? gm->sign.Get() : nullptr;
  return counter ? &counter->GetTransform() : nullptr;
}

void RunnerFlow::ShowProgress(float value) {
  const GameManager* gm = GameManager::instance.Get();
  if (PlayUI* ui = gm ? gm->playUI.Get() : nullptr) ui->SetProgressUI(value);
}

bool RunnerFlow::InPhase(GamePhase phase) {
  const GameManager* gm = GameManager::instance.Get();
  return gm != nullptr && gm->gp == phase;
}
