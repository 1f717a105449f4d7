// Game-wide state and helpers: the one save-data object, the level being played, formatting and
// diagnostics. The keys and tags come from GameKeys, so `G::MONEY` and `G::Tag::LIP` read as one.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "data/DataCenter.h"
#include "platform/log.h"
#include "platform/transform.h"
#include "vocab/GameKeys.h"

class G : public GameKeys {
 public:
  G() = delete;

  // The one save-data object of the process; survives every scene load.
  static DataCenter dc;
  // The level being played; set whenever a level is prepared.
  static int32_t LevelNum;
  // The developer's tools (the debug panel's button) are on the HUD: only when the game was
  // started with --debug (desktop) or ?debug (web), never for a player.
  static bool DebugTools;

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
