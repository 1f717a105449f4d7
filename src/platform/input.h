// Input state for the current frame: touches, mouse, keys, and the pointer-over-UI test.
// Backends (window, tests) feed it between frames; game code reads it through the Input facade.
//   if (Input::TouchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) ...
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace lp {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};  // screen pixels, origin bottom-left
};

enum class Key { A, Escape, Space, Count };

// What the backend reports; the engine turns it into per-frame state.
class InputState {
 public:
  // backend side, between frames
  void FingerDown(int fingerId, glm::vec2 position);
  void FingerMove(int fingerId, glm::vec2 position);
  void FingerUp(int fingerId, glm::vec2 position);
  void FingerCancel(int fingerId);
  void MouseMove(glm::vec2 position);
  void MouseButton(int button, bool down);
  void KeyDown(Key key);

  // engine side: called at the start of a frame to publish what arrived since the last one
  void BeginFrame();

  // reading
  const std::vector<Touch>& Touches() const { return touches_; }
  glm::vec2 MousePosition() const { return mouse_; }
  bool MouseHeld(int button) const;
  bool MouseDownThisFrame(int button) const;
  bool MouseUpThisFrame(int button) const;
  bool KeyDownThisFrame(Key key) const;

 private:
  struct FingerEvent {
    enum Kind { Down, Move, Up, Cancel } kind;
    int fingerId;
    glm::vec2 position;
  };
  std::vector<FingerEvent> pendingFingers_;
  std::vector<Touch> touches_;
  glm::vec2 mouse_{0.0f};
  bool held_[3] = {};
  bool pendingDown_[3] = {}, pendingUp_[3] = {};
  bool down_[3] = {}, up_[3] = {};
  bool pendingKeys_[static_cast<int>(Key::Count)] = {};
  bool keys_[static_cast<int>(Key::Count)] = {};
};

namespace Input {
int TouchCount();
Touch GetTouch(int index);            // index must be below TouchCount()
glm::vec3 MousePosition();            // z is 0
bool GetMouseButton(int button);      // held
bool GetMouseButtonDown(int button);  // went down this frame
bool GetMouseButtonUp(int button);    // was released this frame
bool GetKeyDown(Key key);             // went down this frame
}  // namespace Input

// The UI event system's question: is the pointer (a finger id, or -1 for the mouse) over an
// active UI element that takes pointer input?
namespace EventSystem {
bool IsPointerOverUIElement(int pointerId = -1);
}

namespace Screen {
int Width();
int Height();
// What a drag across the game is measured against, in pixels: the screen's width, unless the
// entry point set another (a portrait column in a landscape window measures against the
// window's portrait width, so the same finger travel steers as far as in portrait).
int DragWidth();
}  // namespace Screen

}  // namespace lp
