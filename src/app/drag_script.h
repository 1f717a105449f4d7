// A scripted finger for headless runs: "t:x,y;t:x,y;..." — at t seconds the finger is at
// (x, y) pixels (origin bottom-left); it goes down at the first point, glides linearly between
// points and lifts after the last.
#pragma once

#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace lipchain {

class DragScript {
 public:
  static std::optional<DragScript> Parse(const std::string& text, std::string& error);
  // The --drag option: no script when the option is empty; false (and `error`) when it cannot
  // be read.
  static bool FromOption(const std::string& text, std::optional<DragScript>& out,
                         std::string& error);

  // Feeds the finger's events for the frame that starts at `time` into the input state.
  void Feed(double time, lp::InputState& input);
  bool Finished() const { return state_ == State::Lifted; }

 private:
  struct Point {
    double time;
    glm::vec2 position;
  };
  glm::vec2 PositionAt(double time) const;

  enum class State { Waiting, Down, Lifted };
  std::vector<Point> points_;
  State state_ = State::Waiting;
  glm::vec2 lastFed_{0.0f};  // a finger held still reports no move, so it reads as stationary
};

}  // namespace lipchain
