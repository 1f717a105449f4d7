// Per-frame input state built from backend events, and the facades game code reads.
#include "platform/input.h"
#include "platform/game_time.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/internal/engine_internals.h"
#include "platform/ui_rect.h"

namespace lp {

// Gathers finger, mouse and key events as they arrive and turns them into a state that holds for
// one frame. Finger events are queued in order and button and key presses are flagged; BeginFrame,
// which Engine::Frame calls ahead of the frame's component hooks, publishes them. The mouse
// position and the held buttons are the exception and change at once. The free functions at the
// end read this state and the engine's settings through Engine::Get, so they need a running
// engine.
void InputState::FingerDown(int fingerId, glm::vec2 p) {
  pendingFingers_.push_back({FingerEvent::Down, fingerId, p});
}
void InputState::FingerMove(int fingerId, glm::vec2 p) {
  pendingFingers_.push_back({FingerEvent::Move, fingerId, p});
}
void InputState::FingerUp(int fingerId, glm::vec2 p) {
  pendingFingers_.push_back({FingerEvent::Up, fingerId, p});
}
// A cancel carries no position; BeginFrame leaves the touch where it last was.
void InputState::FingerCancel(int fingerId) {
  pendingFingers_.push_back({FingerEvent::Cancel, fingerId, {}});
}
void InputState::MouseMove(glm::vec2 p) { mouse_ = p; }

void InputState::MouseButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  // Down and up have separate flags, so a click that starts and ends between two frames still
  // reports both in the next one, while held_ is already false.
  if (down) {
    pendingDown_[button] = true;
    held_[button] = true;
  } else {
    pendingUp_[button] = true;
    held_[button] = false;
  }
}

// The enum value is the array index, so it must lie below Key::Count. Repeated presses before a
// frame merge into one.
void InputState::KeyDown(Key key) { pendingKeys_[static_cast<int>(key)] = true; }

// Must run once per frame: a second call would clear the one-frame button and key flags and remove
// ended touches before game code had seen them.
void InputState::BeginFrame() {
  // Touches that ended last frame are gone; the rest are stationary until an event says more.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended ||
                                         t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;

  std::vector<FingerEvent> later;  // an event that must wait for the next frame
  for (const FingerEvent& e : pendingFingers_) {
    // Looked up afresh for each event, because an earlier Down in this loop may have added the
    // touch.
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.fingerId; });
    // Once one event of a finger waits, its later ones must wait too, or they would overtake it.
    // Take Down, Up, Down of finger 3 between two frames: the first frame shows Began and keeps Up
    // and Down; the second shows Ended and keeps Down; the third shows Began again.
    const bool deferred = std::any_of(
        later.begin(), later.end(), [&](const FingerEvent& l) { return l.fingerId == e.fingerId; });
    if (deferred) {
      later.push_back(e);
      continue;
    }
    switch (e.kind) {
      case FingerEvent::Down:
        // A Down for a finger that is still touching matches neither branch and is ignored.
        if (it == touches_.end()) {
          touches_.push_back({e.fingerId, TouchPhase::Began, e.position});
        } else if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) {
          later.push_back(e);  // lifted and put back: the new touch begins once this one is gone
        }
        break;
      case FingerEvent::Move:
        if (it == touches_.end()) break;
        it->position = e.position;
        // A move in the same frame as the Down updates the position but keeps Began, so game code
        // does not miss the start of the touch.
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        break;
      case FingerEvent::Up:
      case FingerEvent::Cancel:
        if (it == touches_.end()) break;
        if (it->phase == TouchPhase::Began) {  // every touch gets a frame with Began
          later.push_back(e);
          break;
        }
        if (e.kind == FingerEvent::Up) it->position = e.position;
        it->phase = e.kind == FingerEvent::Up ? TouchPhase::Ended : TouchPhase::Canceled;
        break;
    }
  }
  // Waiting events keep their order and come ahead of whatever arrives before the next frame.
  pendingFingers_ = std::move(later);

  for (int b = 0; b < 3; ++b) {
    down_[b] = pendingDown_[b];
    up_[b] = pendingUp_[b];
    pendingDown_[b] = pendingUp_[b] = false;
  }
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    keys_[k] = pendingKeys_[k];
    pendingKeys_[k] = false;
  }
}

bool InputState::MouseHeld(int b) const { return b >= 0 && b < 3 && held_[b]; }
bool InputState::MouseDownThisFrame(int b) const { return b >= 0 && b < 3 && down_[b]; }
bool InputState::MouseUpThisFrame(int b) const { return b >= 0 && b < 3 && up_[b]; }
bool InputState::KeyDownThisFrame(Key key) const { return keys_[static_cast<int>(key)]; }

namespace Input {
int TouchCount() { return static_cast<int>(Engine::Get().Input().Touches().size()); }
Touch GetTouch(int index) {
  const auto& touches = Engine::Get().Input().Touches();
  // An index out of range gives a default Touch rather than an error.
  if (index < 0 || index >= static_cast<int>(touches.size())) return {};
  return touches[static_cast<size_t>(index)];
}
glm::vec3 MousePosition() { return glm::vec3(Engine::Get().Input().MousePosition(), 0.0f); }
bool GetMouseButton(int button) { return Engine::Get().Input().MouseHeld(button); }
bool GetMouseButtonDown(int button) { return Engine::Get().Input().MouseDownThisFrame(button); }
bool GetMouseButtonUp(int button) { return Engine::Get().Input().MouseUpThisFrame(button); }
bool GetKeyDown(Key key) { return Engine::Get().Input().KeyDownThisFrame(key); }
}  // namespace Input

namespace EventSystem {
// A negative id asks about the mouse, zero or above about that finger. A finger that ended this
// frame is still in the list and is tested at its last position; one not in the list is over
// nothing.
bool IsPointerOverUIElement(int pointerId) {
  Engine& engine = Engine::Get();
  glm::vec2 point = engine.Input().MousePosition();
  if (pointerId >= 0) {
    const auto& touches = engine.Input().Touches();
    auto it = std::find_if(touches.begin(), touches.end(),
                           [&](const Touch& t) { return t.fingerId == pointerId; });
    if (it == touches.end()) return false;
    point = it->position;
  }
  for (RectTransform* rect : engine.Internal().hitAreas)
    if (rect->IsActiveAndEnabled() && rect->raycastTarget && rect->ContainsScreenPoint(point))
      return true;
  return false;
}
}  // namespace EventSystem

namespace Screen {
int Width() { return Engine::Get().Config().screenWidth; }
int Height() { return Engine::Get().Config().screenHeight; }
// A dragWidth of zero or less means the full screen width.
int DragWidth() {
  const EngineConfig& config = Engine::Get().Config();
  return config.dragWidth > 0 ? config.dragWidth : config.screenWidth;
}
}  // namespace Screen

namespace Time {
float DeltaTime() { return Engine::Get().DeltaTime(); }
double Now() { return Engine::Get().Now(); }
// The length of one fixed step. DeltaTime is the clamped time of the whole frame, even when read
// inside FixedUpdate.
float FixedDeltaTime() { return Engine::Get().Config().fixedDeltaTime; }
uint64_t FrameCount() { return Engine::Get().FrameCount(); }
}  // namespace Time

}  // namespace lp
