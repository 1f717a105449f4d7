// The game's shared words: preference and item keys, durations and the tags trigger callbacks
// compare. A leaf: it includes nothing of the game, so every room may include it. `G` carries
// these same names (`G::MONEY`, `G::Tag::LIP`) for the rooms that also use its state.
#pragma once

struct GameKeys {
  GameKeys() = delete;

  static constexpr const char* AUDIO = "Audio";      // int: sound on (1) / off (0)
  static constexpr const char* HAPTICS = "Haptics";  // int: haptics on (1) / off (0)
  static constexpr const char* MONEY = "Money";      // item key of the coins
  static constexpr const char* LEVEL = "Level";      // int: next level to play
  static constexpr const char* NEXTLEVELRESULT = "NextLevelResult";  // int: last cube reached
  static constexpr const char* DATA_CENTER = "data_center";          // text: the saved inventory
  static constexpr float FLY_COINS_DURATION = 0.5f;                  // seconds of the coin flight
  static constexpr const char* FIRST_LOGIN_TIME = "first_login_time";
  static constexpr const char* LOGIN_TIME = "login_time";

  // Scene-object tags compared in trigger callbacks.
  struct Tag {
    Tag() = delete;
    static constexpr const char* LIP = "lip";
    static constexpr const char* LIPELSE = "lipelse";
    static constexpr const char* FINISH = "finish";
    static constexpr const char* OBSWATER = "obswater";
    static constexpr const char* GOOGWATER = "goodwater";
    static constexpr const char* COVER = "cover";
    static constexpr const char* BRAND = "brand";
    static constexpr const char* END = "end";
  };
};
