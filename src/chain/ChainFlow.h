// The chain room's one way up to the flow controller: the phase it holds, the scene parts it
// wired, and the two hand-overs the design makes (the finish calls GameEnd, a failing finish
// calls GameOver). Everything here reads as absent while no controller is live.
#pragma once

#include <string>
#include <vector>

#include "core/GamePhase.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"

class BOXhead;
class CameraManager;
class ModelList;
class Player;
class Sign;
class SmallPlayer;

class ChainFlow {
 public:
  ChainFlow() = delete;

  static bool Live();                    // a controller is live
  static bool InPhase(GamePhase phase);  // false while no controller is live
  static ModelList* Chain();
  static Sign* Counter();
  static Player* Runner();
  static SmallPlayer* Companion();
  static CameraManager* Rig();
  static BOXhead* BoxHead();                              // the box at the finish
  static std::string BadTexture();                        // texture of an infected lip
  static const lp::Template* FoodTemplate(size_t index);  // null past the scene's list

  static void GameEnd(lp::SceneObject* tagobj);
  static void GameOver();
};
