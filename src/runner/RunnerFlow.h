// The runner room's one way up: the parts of the play scene the runner and the camera rig need
// from the rooms above them, as the flow controller wired them. Absent while no controller is
// live.
#pragma once

#include "core/GamePhase.h"
#include "platform/scene_object.h"
#include "platform/transform.h"

class GameSceneManager;

class RunnerFlow {
 public:
  RunnerFlow() = delete;

  static GameSceneManager* Loader();      // the loader of the level's track
  static lp::SceneObject* ChainFront();   // the chain's front member, for the progress bar
  static lp::Transform* Counter();        // the heart counter the finale hangs things on
  static void ShowProgress(float value);  // the HUD's progress bar
  static bool InPhase(GamePhase phase);   // false while no controller is live
};
