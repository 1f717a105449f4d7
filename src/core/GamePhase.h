// Phases of one level, moved only by the flow controller.
#pragma once

#include <cstdint>

enum class GamePhase : int32_t {
  Prepare = 0,  // set up, waiting for the start control
  Start = 1,
  Play = 2,      // input polled, runner moving, chain following
  GameOver = 3,  // finish reached, finale running
  DoNothing = 4,
};
