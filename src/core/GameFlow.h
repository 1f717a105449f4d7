// The calls the rooms make up to the flow controller, declared here so that every arrow points
// down: the flow controller implements them and hands itself to the rooms when its level is set
// up. While no level is live, Live() and State() are null and the helpers read as absent.
//   if (GameFlow* flow = GameFlow::Live()) flow->GameOver();
//   ModelList* chain = GameFlow::Part(&PlayState::model);
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "core/GamePhase.h"
#include "core/PlayState.h"
#include "platform/object.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

class GameFlow {
 public:
  static GameFlow* Live();
  static const PlayState* State();
  static bool InPhase(GamePhase phase);  // false while no level is live
  // The live level's part behind `part`, or null.
  template <class T>
  static T* Part(lp::Weak<T> PlayState::*part) {
    const PlayState* state = State();
    return state ? (state->*part).Get() : nullptr;
  }
  // The level's own level number, or the game-wide one while no level is live.
  static int32_t CurrentLevel();

  // The level on show, held across frames: a reward that arrives after its level's scene is
  // gone reads it as missing.
  using LevelHandle = lp::Weak<lp::Object>;
  static LevelHandle CurrentLevelHandle();
  static bool IsCurrent(const LevelHandle& level);

  // The chain reached the finish; `tagobj` is its first member's contact.
  virtual void GameEnd(lp::SceneObject* tagobj) = 0;
  virtual void GameOver() = 0;  // a failing finish, once per infected member
  // A finale's result handed to the screens, with the reward as text.
  virtual void WinHandOver(const std::string& reward) = 0;
  virtual void ShowProgress(float value) = 0;           // the HUD's progress bar
  virtual lp::SceneObject* ChainFront() const = 0;      // the chain's front member, or null
  virtual lp::Transform* CounterTransform() const = 0;  // the heart counter, or null
  virtual bool ResultShown() const = 0;                 // a win or fail panel is up
  virtual void NextLevel() = 0;
  virtual void ReloadLevel() = 0;
  virtual void ShowSettings() = 0;
  // `count` coins fly from around `startPos` to the money icon, then `amount` is paid.
  virtual void FlyCoins(int32_t amount, int32_t count, glm::vec3 startPos) = 0;
  virtual void DelayAction(float time, std::function<void()> action) = 0;

 protected:
  GameFlow() = default;
  GameFlow(const GameFlow&) = delete;
  GameFlow& operator=(const GameFlow&) = delete;
  ~GameFlow() = default;
  // Makes this the live level until `owner` is destroyed or another level opens.
  void Open(const PlayState& state, const lp::Weak<lp::Object>& owner);
};
