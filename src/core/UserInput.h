// Turns the first touch (or, without touches, the left mouse button) into four steering
// callbacks: start, move, stationary and end. Presses on UI elements are ignored; a finger that
// becomes the first touch while already down (the first one lifted) starts as a new press.
// Polled once per frame by the flow controller while a run is on.
#pragma once

#include <functional>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class UserInput {
 public:
  using Callback = std::function<void(glm::vec2)>;

  UserInput(Callback controlStart, Callback controlMove, Callback controlStationary,
            Callback controlEnd);
  UserInput(Callback controlStart, Callback controlMove, Callback controlEnd);

  // Reads this frame's input and reports at most a start plus a move, or one other callback.
  void UserControl();

  bool moving = false;      // mouse only: a press is in progress (start reported)
  glm::vec3 prevPos{0.0f};  // mouse only: position at the previous poll
  float threshold = 1.0f;   // mouse only: shorter movements count as stationary (pixels)

 private:
  void TouchControl();
  void MouseControl();
  static void Call(const Callback& callback, glm::vec2 pos);

  Callback controlStart;
  Callback controlMove;
  Callback controlStationary;
  Callback controlEnd;
  std::optional<int> steeringFinger_;  // the first touch's finger at the last poll, if any
};
