// Touch first, mouse as the desktop stand-in; UI presses never steer.
#include "core/UserInput.h"

#include <glm/geometric.hpp>

#include "platform/input.h"

UserInput::UserInput(Callback start, Callback move, Callback stationary, Callback end)
    : controlStart(std::move(start)),
      controlMove(std::move(move)),
      controlStationary(std::move(stationary)),
      controlEnd(std::move(end)) {}

UserInput::UserInput(Callback start, Callback move, Callback end)
    : UserInput(std::move(start), std::move(move), nullptr, std::move(end)) {}

void UserInput::Call(const Callback& callback, glm::vec2 pos) {
  if (callback) callback(pos);
}

void UserInput::UserControl() {
  if (lp::Input::TouchCount() > 0) {
    TouchControl();
  } else {
    steeringFinger_.reset();
    MouseControl();
  }
}

void UserInput::TouchControl() {
  const lp::Touch touch = lp::Input::GetTouch(0);  // later fingers never steer
  // When the first finger lifts, the next one becomes the first while it is already down. It
  // steers from here as a new press: carried on from the lifted finger's press, its offset
  // from a point it never touched would make the runner jump.
  const bool takesOver = steeringFinger_ != touch.fingerId;
  steeringFinger_ = touch.fingerId;
  if (lp::EventSystem::IsPointerOverUIElement(touch.fingerId)) return;
  if (takesOver &&
      (touch.phase == lp::TouchPhase::Moved || touch.phase == lp::TouchPhase::Stationary)) {
    Call(controlStart, touch.position);
    return;
  }
  switch (touch.phase) {
    case lp::TouchPhase::Began:
      Call(controlStart, touch.position);
      break;
    case lp::TouchPhase::Moved:
      Call(controlMove, touch.position);
      break;
    case lp::TouchPhase::Stationary:
      Call(controlStationary, touch.position);
      break;
    case lp::TouchPhase::Ended:
      Call(controlEnd, touch.position);
      break;
    case lp::TouchPhase::Canceled:
      break;
  }
}

void UserInput::MouseControl() {
  const glm::vec3 pos = lp::Input::MousePosition();
  const glm::vec2 pos2(pos);
  if (lp::Input::GetMouseButton(0)) {
    if (!lp::EventSystem::IsPointerOverUIElement()) {
      if (!moving) {
        moving = true;
        Call(controlStart, pos2);
      }
      if (glm::distance(pos, prevPos) < threshold)
        Call(controlStationary, pos2);
      else
        Call(controlMove, pos2);
    }
  } else if (lp::Input::GetMouseButtonUp(0) && !lp::EventSystem::IsPointerOverUIElement()) {
    moving = false;
    Call(controlEnd, pos2);
  }
  prevPos = pos;
}
