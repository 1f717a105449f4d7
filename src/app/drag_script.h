// Scripted fingers for headless runs, both written "t:x,y;t:x,y;..." (t in seconds, x and y in
// pixels, origin bottom-left). A drag goes down at the first point, glides linearly between
// points and lifts after the last; a tap script taps at each point, press and release in two
// frames one after the other.
#pragma once

#include <deque>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace lipchain {

struct TimedPoint {
  double time;
  glm::vec2 position;
};

// Reads "t:x,y;..." with times that never go backwards; `what` names the script in errors.
std::optional<std::vector<TimedPoint>> ParseTimedPoints(const std::string& text, const char* what,
                                                        std::string& error);

class TapScript {
 public:
  static std::optional<TapScript> Parse(const std::string& text, std::string& error);

  // Taps at this point as soon as the finger is free, before any scripted tap still due.
  void TapNow(glm::vec2 at) { queued_.push_back(at); }
  // Feeds the tap finger's events for the frame that starts at `time` into the input state.
  void Feed(double time, lp::InputState& input);
  bool Busy() const { return down_.has_value() || !queued_.empty(); }

 private:
  std::vector<TimedPoint> taps_;
  size_t next_ = 0;
  std::deque<glm::vec2> queued_;
  std::optional<glm::vec2> down_;  // pressed this frame, released in the next
};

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
  using Point = TimedPoint;
  glm::vec2 PositionAt(double time) const;

  enum class State { Waiting, Down, Lifted };
  std::vector<Point> points_;
  State state_ = State::Waiting;
  glm::vec2 lastFed_{0.0f};  // a finger held still reports no move, so it reads as stationary
};

}  // namespace lipchain
