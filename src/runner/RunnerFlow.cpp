// The only file of the runner room that knows the rooms above it.
#include "runner/RunnerFlow.h"

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "game/GameManager.h"
#include "runner/GameSceneManager.h"
#include "ui/PlayUI.h"

namespace {
GameManager* Manager() { return GameManager::instance.Get(); }
}  // namespace

GameSceneManager* RunnerFlow::Loader() {
  return Manager() ? Manager()->gameSceneManager.Get() : nullptr;
}

lp::SceneObject* RunnerFlow::ChainFront() {
  ModelList* chain = Manager() ? Manager()->model.Get() : nullptr;
  if (!chain || chain->liplist.empty()) return nullptr;
  Lip* front = chain->liplist.back().Get();
  return front ? &front->Owner() : nullptr;
}

lp::Transform* RunnerFlow::Counter() {
  Sign* counter = Manager() ? Manager()->sign.Get() : nullptr;
  return counter ? &counter->GetTransform() : nullptr;
}

void RunnerFlow::ShowProgress(float value) {
  if (PlayUI* ui = Manager() ? Manager()->playUI.Get() : nullptr) ui->SetProgressUI(value);
}
