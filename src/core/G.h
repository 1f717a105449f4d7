// Game-wide vocabulary: preference and item keys, durations, trigger tags, the one save-data
// object and the level being played, plus small formatting and diagnostic helpers.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "data/DataCenter.h"
#include "platform/log.h"
#include "platform/transform.h"

class G {
 public:
  G() = delete;

  static constexpr const char* AUDIO = "Audio";      // int: sound on (1) / off (0)
  static constexpr const char* HAPTICS = "Haptics";  // int: haptics on (1) / off (0)
  static constexpr const char* MONEY = "Money";      // item key of the coins
  static constexpr const char* LEVEL = "Level";      // int: next level to play
  static constexpr const char* NEXTLEVELRESULT = "NextLevelResult";  // int: last cube reached
  static constexpr const char* DATA_CENTER = "data_center";          // text: the saved inventory
  static constexpr float FLY_COINS_DURATION = 0.5f;                  // seconds of the coin flight
  static constexpr const char* FIRST_LOGIN_TIME = "first_login_time";
  static constexpr const char* LOGIN_TIME = "login_time";

  // The one save-data object of the process; survives every scene load.
  static DataCenter dc;
  // The level being played; set whenever a level is prepared.
  static int32_t LevelNum;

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

  // Short money text: 1000 and below in full, then one decimal with a K, M or B suffix.
  static std::string FormatNum(int32_t num);
  // Seconds as "MM:SS", each part zero-padded to at least two digits.
  static std::string FormatTime(int32_t num);
  // True with the given chance (0 never, 1 all but always).
  static bool Guess(float probability);

  // Destroys every direct child of the container (at the end of the frame, as always).
  static void CleanContentContainer(lp::Transform& contentContainer);

  // Logs "name: [ a b c ]" (no "name: " when the name is empty) for any streamable sequence.
  template <typename Sequence>
  static void DebugArray(const Sequence& arr, std::string_view arrName) {
    std::ostringstream line;
    if (!arrName.empty()) line << arrName << ": ";
    line << "[ ";
    for (const auto& element : arr) line << element << ' ';
    line << ']';
    lp::Debug::Log(line.str());
  }
};
