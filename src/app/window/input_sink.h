// Where the window delivers input. Positions are drawable pixels with the origin at the
// bottom-left, y up, the same space as the UI. The mouse is finger -1.
#pragma once

#include <glm/vec2.hpp>

namespace lp::window {

struct InputSink {
  virtual ~InputSink() = default;
  virtual void OnPointerDown(int fingerId, glm::vec2 positionPx) = 0;
  virtual void OnPointerMove(int fingerId, glm::vec2 positionPx) = 0;
  virtual void OnPointerUp(int fingerId, glm::vec2 positionPx) = 0;
  virtual void OnPointerCancel(int fingerId, glm::vec2 positionPx) = 0;
  virtual void OnKeyDown(int sdlKeycode) = 0;
  virtual void OnResize(int widthPx, int heightPx) = 0;
  virtual void OnFocus(bool focused) = 0;
};

}  // namespace lp::window
