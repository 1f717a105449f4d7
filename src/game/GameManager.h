// The flow controller of the play scene: prepares the level when the scene starts, holds the
// game phase (and is its only writer), polls input and moves the runner during the run, ends the
// run at the finish, pays money and moves on to the next level. Other components reach the
// scene's main parts through GameManager::instance.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "core/GamePhase.h"
#include "core/UserInput.h"
#include "data/GameData.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_loader.h"

class BOXhead;
class CameraManager;
class GameSceneManager;
class ModelList;
class PlayUI;
class Player;
class RockerPanel;
class SettingsUI;
class Sign;
class SmallPlayer;

class GameManager : public lp::Component {
 public:
  static lp::Weak<GameManager> instance;  // the live controller; null once its scene is gone
  // The live controller's part behind `part` (e.g. &GameManager::model), or null when no level
  // runs: what the rooms' doors hand out.
  template <class T>
  static T* Part(lp::Weak<T> GameManager::*part) {
    const GameManager* gm = instance.Get();
    return gm ? (gm->*part).Get() : nullptr;
  }

  lp::Weak<Player> player;                      // the runner
  lp::Weak<SettingsUI> settingsUI;              // the settings panel
  lp::Weak<PlayUI> playUI;                      // the HUD and result screens
  lp::Weak<ModelList> model;                    // the lip chain
  lp::Weak<Sign> sign;                          // the heart counter
  lp::Weak<CameraManager> cameramanager;        // the camera rig
  lp::Weak<SmallPlayer> smallplayer;            // the small companion
  lp::Weak<BOXhead> boxhand;                    // the box at the finish, found as "Box"
  lp::Weak<GameSceneManager> gameSceneManager;  // loader of the level's track
  lp::Template flyCoinTemplate;                 // the coin the coin flight clones
  GamePhase gp = GamePhase::Prepare;
  std::unique_ptr<UserInput> userInput;
  LevelData curLevelData;
  int32_t curLevel = 0;
  int32_t rulerID = 1;                 // path number 1 to 6 (from level 7 on the box level's)
  std::string badTexture;              // texture of an infected lip
  std::vector<lp::Template> foodObjs;  // food pieces, indexed by FoodType

  void Awake() override;
  void Start() override;
  void Update() override;

  void GameStart();
  void GameEnd(lp::SceneObject* tagobj);
  void GameOver();  // the chain reached the finish with an infected member
  void ChangeModel();
  void AddMoney(int32_t amount);
  void NextLevel();
  void ReloadLevel();
  void GoToShopScene();
  void ShowResult();
  void ShowSettings();
  // Starts the coin flight: `count` coins from around `startPos` to the money icon, then
  // `amount` is added and saved. Returns at once.
  void FlyCoins(int32_t amount, int32_t count, glm::vec3 startPos);
  void DelayAction(float time, std::function<void()> action);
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
  lp::Routine DelayAction_(float time, std::function<void()> action);
  lp::Routine FLyCoins_(int32_t amount, int32_t count, glm::vec3 startPos);
};
