// Parsing and playing a scripted drag.
#include "app/drag_script.h"

#include <cstdlib>
#include <sstream>

namespace lipchain {

// Splits the text at semicolons and reads each piece as one point. On failure it fills error and
// returns nothing, so a returned list has at least one point, which DragScript relies on when it
// takes the front and back.
std::optional<std::vector<TimedPoint>> ParseTimedPoints(const std::string& text, const char* what,
                                                        std::string& error) {
  std::vector<TimedPoint> points;
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ';')) {
    // Lets a trailing or doubled semicolon pass.
    if (item.empty()) continue;
    TimedPoint p{};
    char colon = 0, comma = 0;
    std::stringstream in(item);
    // The eof test refuses anything after the second number, so "1:20,30" is read and "1:20,30px"
    // is not.
    if (!(in >> p.time >> colon >> p.position.x >> comma >> p.position.y) || colon != ':' ||
        comma != ',' || !in.eof()) {
      error = std::string(what) + ": cannot read '" + item + "' (expected t:x,y)";
      return std::nullopt;
    }
    // Equal times are allowed.
    if (!points.empty() && p.time < points.back().time) {
      error = std::string(what) + ": times must not go backwards at '" + item + "'";
      return std::nullopt;
    }
    points.push_back(p);
  }
  if (points.empty()) {
    error = std::string(what) + ": no points";
    return std::nullopt;
  }
  return points;
}

std::optional<DragScript> DragScript::Parse(const std::string& text, std::string& error) {
  std::optional<std::vector<TimedPoint>> points = ParseTimedPoints(text, "drag script", error);
  if (!points) return std::nullopt;
  DragScript script;
  script.points_ = std::move(*points);
  return script;
}

std::optional<TapScript> TapScript::Parse(const std::string& text, std::string& error) {
  std::optional<std::vector<TimedPoint>> points = ParseTimedPoints(text, "tap script", error);
  if (!points) return std::nullopt;
  TapScript script;
  script.taps_ = std::move(*points);
  return script;
}

// Makes at most one event per call. A release comes first and ends the call, so the next press
// waits for a later frame. A scripted tap that falls due meanwhile is kept, because next_ moves on
// only when its tap is pressed.
void TapScript::Feed(double time, lp::InputState& input) {
  // Its own finger, so a tap never ends a scripted drag.
  constexpr int kFinger = 9;
  if (down_) {
    input.FingerUp(kFinger, *down_);
    down_.reset();
    return;
  }
  if (!queued_.empty()) {
    down_ = queued_.front();
    queued_.pop_front();
  } else if (next_ < taps_.size() && time >= taps_[next_].time) {
    down_ = taps_[next_++].position;
  }
  if (down_) input.FingerDown(kFinger, *down_);
}

bool DragScript::FromOption(const std::string& text, std::optional<DragScript>& out,
                            std::string& error) {
  // Cleared first, so no earlier script survives an empty or unreadable option.
  out.reset();
  if (text.empty()) return true;
  out = Parse(text, error);
  return out.has_value();
}

// Holds the first position before the script and the last one after it. Between 0:0,0 and 2:100,0,
// time 0.5 gives t 0.25 and x 25. Where two points share a time, the finger jumps from the first
// to the second.
glm::vec2 DragScript::PositionAt(double time) const {
  if (time <= points_.front().time) return points_.front().position;
  for (size_t i = 1; i < points_.size(); ++i) {
    if (time <= points_[i].time) {
      const Point& a = points_[i - 1];
      const Point& b = points_[i];
      const double span = b.time - a.time;
      const float t = span > 0 ? static_cast<float>((time - a.time) / span) : 1.0f;
      return a.position + (b.position - a.position) * t;
    }
  }
  return points_.back().position;
}

// Moves at most one state per call, so even a script whose whole span fits inside one frame is
// pressed in one call and lifted in a later one.
void DragScript::Feed(double time, lp::InputState& input) {
  constexpr int kFinger = 0;
  switch (state_) {
    case State::Waiting:
      if (time >= points_.front().time) {
        lastFed_ = PositionAt(time);
        input.FingerDown(kFinger, lastFed_);
        state_ = State::Down;
      }
      break;
    case State::Down:
      if (time > points_.back().time) {
        // Lifts at the last point itself, which no earlier frame may have hit exactly.
        input.FingerUp(kFinger, points_.back().position);
        state_ = State::Lifted;
      } else if (PositionAt(time) != lastFed_) {
        lastFed_ = PositionAt(time);
        input.FingerMove(kFinger, lastFed_);
      }
      break;
    case State::Lifted:
      break;
  }
}

}  // namespace lipchain
