// The only file of the runner room that knows the rooms above it.
#include "runner/RunnerFlow.h"

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "game/GameManager.h"
#include "runner/GameSceneManager.h"
#include "ui/PlayUI.h"

// Answers the runner room's questions by looking up parts through GameManager at each call and
// keeping nothing itself. When a part is absent, ChainFront and Counter give null, ShowProgress
// does nothing and InPhase gives false.
GameSceneManager* RunnerFlow::Loader() {
  return GameManager::Part(&GameManager::gameSceneManager);
}

lp::SceneObject* RunnerFlow::ChainFront() {
  ModelList* chain = GameManager::Part(&GameManager::model);
  if (!chain || chain->liplist.empty()) return nullptr;
  // The front member is the last entry of liplist, not the first.
  Lip* front = chain->liplist.back().Get();
  return front ? &front->Owner() : nullptr;
}

lp::Transform* RunnerFlow::Counter() {
  Sign* counter = GameManager::Part(&GameManager::sign);
  return counter ? &counter->GetTransform() : nullptr;
}

void RunnerFlow::ShowProgress(float value) {
  if (PlayUI* ui = GameManager::Part(&GameManager::playUI)) ui->SetProgressUI(value);
}

bool RunnerFlow::InPhase(GamePhase phase) {
  const GameManager* gm = GameManager::instance.Get();
  return gm != nullptr && gm->gp == phase;
}
