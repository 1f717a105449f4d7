// The flow controller of the play scene: prepares the level when the scene starts, holds the
// game phase (and is its only writer), polls input and moves the runner during the run, ends the
// run at the finish, pays money and moves on to the next level. The rooms below reach the play
// state and the controller's calls through GameFlow, which it opens when its level is set up;
// the game's own top-level code (the app, the tests) uses GameManager::instance.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/GameFlow.h"
#include "core/GamePhase.h"
#include "core/PlayState.h"
#include "core/UserInput.h"
#include "data/GameData.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_loader.h"

class FlyCoin;
class RockerPanel;
class SettingsUI;

class GameManager : public lp::Component, public PlayState, public GameFlow {
 public:
  static lp::Weak<GameManager> instance;  // the live controller; null once its scene is gone
  // The play state (PlayState: the phase, the parts, the level) is the base above. This class
  // is its one writer: the parts come from the scene, the level from Start, and the phase moves
  // here alone (GameStart, GameEnd, a new level). SetPhase is public for the game's top code
  // and the tests that stage a scene; the rooms below see the state only through GameFlow,
  // read-only. The fields below are the scene's (settingsUI, flyCoinTemplate) or Start's.
  using PlayState::SetPhase;
  lp::Weak<SettingsUI> settingsUI;  // the settings panel
  lp::Template flyCoinTemplate;     // the coin the coin flight clones
  std::unique_ptr<UserInput> userInput;
  LevelData curLevelData;
  int32_t rulerID = 1;  // path number 1 to 6 (from level 7 on the box level's)

  void Awake() override;
  void Start() override;
  void Update() override;

  void GameStart();
  void GameEnd(lp::SceneObject* tagobj) override;
  void GameOver() override;  // the chain reached the finish with an infected member
  void ChangeModel();
  void AddMoney(int32_t amount);
  void NextLevel() override;
  void ReloadLevel() override;
  void GoToShopScene();
  void ShowResult();
  void ShowSettings() override;
  // Starts the coin flight: `count` coins from around `startPos` to the money icon, then
  // `amount` is added and saved. Returns at once.
  void FlyCoins(int32_t amount, int32_t count, glm::vec3 startPos) override;
  void DelayAction(float time, std::function<void()> action) override;
  // The win hand-over every finale ends with: the first levels open the win panel through the
  // unlock step, later ones directly, each with the reward as text.
  void WinHandOver(const std::string& reward) override;
  void ShowProgress(float value) override;
  lp::SceneObject* ChainFront() const override;
  lp::Transform* CounterTransform() const override;
  bool ResultShown() const override;
  // The door for interstitial requests: forwards to the ad manager, which paces them.
  static void ShowInterstitialVideo(const std::string& placement);
  // The no-ads toast.
  static void ShowNoAdTip();
  LevelData CurrentLevelData() const { return curLevelData; }

  // The path number of a level: 1 to 6, repeating. Levels 1 to 6 play the track "level/path"
  // and that number; from level 7 on the track is made from the level's number (TrackName says
  // "generated/level<N>") and the path number sets only the finish box's level.
  static int32_t PathNumberFor(int32_t level);
  std::string TrackName() const;

 private:
  void InitGameData();
  void InitPathData();
  void AddLevel();
  void ControlStart(glm::vec2 pos);
  void ControlMove(glm::vec2 pos);
  void ControlStationary(glm::vec2 pos);
  void ControlEnd(glm::vec2 pos);
  void PlayTap();
  RockerPanel* Rocker() const;
  void LoseAnEmptyChain();
  lp::Routine DelayAction_(float time, std::function<void()> action);
  lp::Routine FLyCoins_(int32_t amount, int32_t count, glm::vec3 startPos);
  std::vector<lp::Weak<FlyCoin>> LaunchCoins(int32_t count, glm::vec3 startPos);
};
