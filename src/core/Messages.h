// Toast texts shown to the player.
#pragma once

class Messages {
 public:
  Messages() = delete;
  static constexpr const char* NO_ADS = "No ads now, try later :(";
  static constexpr const char* NO_MONEY = "Not enough money :(";
  // The store refused a save of the money (the log says why and what was lost).
  static constexpr const char* NOT_SAVED = "Progress could not be saved";
};
