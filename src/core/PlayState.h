// What the rooms read of the level in play: its phase, the scene's main parts as the flow
// controller wired them, and the level data they need. The flow controller is its one writer;
// the rooms see it read-only through GameFlow::State().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/GamePhase.h"
#include "platform/object.h"
#include "platform/scene_loader.h"

class BOXhead;
class CameraManager;
class GameSceneManager;
class ModelList;
class PlayUI;
class Player;
class Sign;
class SmallPlayer;

// The phase as the rooms see it: it reads as a GamePhase, and only the flow controller (the
// class that derives from PlayState) moves it, through SetPhase.
class Phase {
 public:
  operator GamePhase() const { return value_; }  // implicit: reads as the phase itself
  Phase() = default;
  Phase(const Phase&) = delete;
  Phase& operator=(const Phase&) = delete;

 private:
  friend struct PlayState;
  GamePhase value_ = GamePhase::Prepare;
};

// Who writes what: the flow controller alone writes every field, the parts when the scene wires
// them (its fields are scene fields) and the rest at level set-up; the phase through SetPhase.
struct PlayState {
  lp::Weak<Player> player;                      // the runner
  lp::Weak<PlayUI> playUI;                      // the HUD and result screens
  lp::Weak<ModelList> model;                    // the lip chain
  lp::Weak<Sign> sign;                          // the heart counter
  lp::Weak<CameraManager> cameramanager;        // the camera rig
  lp::Weak<SmallPlayer> smallplayer;            // the small companion
  lp::Weak<BOXhead> boxhand;                    // the box at the finish, found as "Box"
  lp::Weak<GameSceneManager> gameSceneManager;  // loader of the level's track
  Phase gp;
  int32_t curLevel = 0;
  std::string badTexture;              // texture of an infected lip
  std::vector<lp::Template> foodObjs;  // food pieces, indexed by FoodType

 protected:
  void SetPhase(GamePhase phase) { gp.value_ = phase; }
};
