// Forwarding to GameManager; the only file of the screens that knows it.
#include "ui/UIFlow.h"

#include "core/G.h"
#include "game/GameManager.h"
#include "ui/PlayUI.h"

namespace UIFlow {

// Hands the screens' requests to the GameManager, looked up afresh at each call so that no pointer
// kept here outlasts its scene. Without a live one, requests for levels, settings and coins are
// dropped.
LevelHandle CurrentLevelHandle() { return LevelHandle(GameManager::instance.Get()); }

bool IsCurrent(const LevelHandle& level) {
  GameManager* live = GameManager::instance.Get();
  // The test for a live manager comes first because an expired handle also reads as null, and two
  // nulls must not count as a match.
  return live && level.Get() == live;
}

int32_t CurrentLevel() {
  GameManager* manager = GameManager::instance.Get();
  return manager ? manager->curLevel : G::LevelNum;
}

PlayUI* PlayScreen() {
  return GameManager::Part(&GameManager::playUI);
}

void NextLevel() {
  if (GameManager* manager = GameManager::instance.Get()) manager->NextLevel();
}

void ReloadLevel() {
  if (GameManager* manager = GameManager::instance.Get()) manager->ReloadLevel();
}

void ShowSettings() {
  if (GameManager* manager = GameManager::instance.Get()) manager->ShowSettings();
}

void ShowInterstitialVideo(const std::string& placement) {
  GameManager::ShowInterstitialVideo(placement);
}

void FlyCoins(int32_t amount, int32_t count, glm::vec3 startPos) {
  if (GameManager* manager = GameManager::instance.Get())
    manager->FlyCoins(amount, count, startPos);
}

void DelayAction(float seconds, std::function<void()> action) {
  // Without a manager the action is dropped, not run at once.
  if (GameManager* manager = GameManager::instance.Get())
    manager->DelayAction(seconds, std::move(action));
}

}  // namespace UIFlow
