// Names of the scenes the game loads. A leaf: every room may include it.
#pragma once

class Scenes {
 public:
  Scenes() = delete;
  static constexpr const char* LAUNCH_SCENE = "LaunchScene";  // the first scene: starts services
  static constexpr const char* PLAY_SCENE = "PlayScene";      // one load per level
  static constexpr const char* SHOP_SCENE = "ShopScene";
};
