// Toast texts shown to the player.
#pragma once

class Messages {
 public:
  Messages() = delete;
  static constexpr const char* NO_ADS = "No ads now, try later :(";
  static constexpr const char* NO_MONEY = "Not enough money :(";
};
