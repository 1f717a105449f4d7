// SDL window setup and event translation. SDL also reports each touch a second time as a mouse
// event; those copies are dropped so a tap is one pointer, not two.
#include "app/window/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/log.h"

namespace lp::window {

// Owns one SDL window with an OpenGL ES 2 context and translates SDL's events into InputSink
// calls. Open brings up video, window and context in that order; Close undoes them and also serves
// the destructor and a failed context. PollEvents drains the queue through Handle, which keeps the
// drawable size, the finger slots and the mouse, minimise and background flags. Pointer positions
// are scaled by that stored size, so RefreshSize has to run before an event is converted.
SdlWindow::~SdlWindow() { Close(); }

// Starts from a closed state, so opening again replaces the old window and forgets held pointers.
bool SdlWindow::Open(const std::string& title, int width, int height, bool resizable) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Debug::LogError(std::string("window: SDL video cannot start: ") + SDL_GetError());
    return false;
  }
  // With no display SDL falls back to drivers that show nothing; a game running unseen would
  // look like a hang. Asked for by name (SDL_VIDEODRIVER) they are fine.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    Debug::LogError("window: no display to show a window on (SDL fell back to its '" + driver +
                    "' driver); play with --headless, or draw frames with --screenshot FILE");
    // Close quits video only when window_ is set, so the exits before that point must quit it
    // themselves.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // SDL reads these attributes when the window and context are created, so they have to be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // High DPI lets the drawable have more pixels than the window has points, which is why
  // FromWindow rescales.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (window_ == nullptr) {
    Debug::LogError(std::string("window: cannot open: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    Debug::LogError(std::string("window: no OpenGL ES 2 context: ") + SDL_GetError());
    // window_ is set by now, so Close both destroys it and quits video.
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // The swap interval belongs to the current context, hence after MakeCurrent; 0 means SDL
  // accepted it.
  vsync_ = SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync_) Debug::LogWarning("window: no vsync; frames are paced by a timer");
  // Gives Width and Height real values before the first resize event.
  RefreshSize();
  return true;
}

// Can be called repeatedly, as the null checks skip what is already gone. Held pointers are
// forgotten without telling a sink.
void SdlWindow::Close() {
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  context_ = nullptr;
  window_ = nullptr;
  fingers_.clear();
  mouseDown_ = false;
}

void SdlWindow::RefreshSize() { SDL_GL_GetDrawableSize(window_, &width_, &height_); }

// Scales window points to pixels and flips y, aiming at the centre of the point. With a 540x960
// window and a 1080x1920 drawable, (0, 0) becomes (1, 1919).
glm::vec2 SdlWindow::FromWindow(int x, int y) const {
  int windowW = 1;
  int windowH = 1;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  // The floor of 1 avoids dividing by zero when the window reports no size.
  const float sx = static_cast<float>(width_) / static_cast<float>(std::max(windowW, 1));
  const float sy = static_cast<float>(height_) / static_cast<float>(std::max(windowH, 1));
  return {(static_cast<float>(x) + 0.5f) * sx,
          static_cast<float>(height_) - (static_cast<float>(y) + 0.5f) * sy};
}

// Touches arrive as fractions from the top-left: (0.25, 0.25) on a 1080x1920 drawable becomes
// (270, 1440).
glm::vec2 SdlWindow::FromTouch(float x, float y) const {
  return {x * static_cast<float>(width_), (1.0f - y) * static_cast<float>(height_)};
}

// SDL finger ids are large and arbitrary; the game gets small ones, reused once lifted.
int SdlWindow::FingerSlot(int64_t sdlFingerId, bool allocate) {
  auto it = std::find(fingers_.begin(), fingers_.end(), sdlFingerId);
  if (it != fingers_.end()) return static_cast<int>(it - fingers_.begin());
  // -2 means an unknown finger, because -1 is the mouse's id.
  if (!allocate) return -2;
  // Free slots hold -1. With [7, -1, 9] a new finger takes slot 1, while 7 and 9 keep ids 0 and 2.
  auto freeSlot = std::find(fingers_.begin(), fingers_.end(), -1);
  if (freeSlot != fingers_.end()) {
    *freeSlot = sdlFingerId;
    return static_cast<int>(freeSlot - fingers_.begin());
  }
  fingers_.push_back(sdlFingerId);
  return static_cast<int>(fingers_.size() - 1);
}

// Marks the slot free instead of erasing it, which would shift the ids of later fingers still
// held.
void SdlWindow::ReleaseFinger(int64_t sdlFingerId) {
  auto it = std::find(fingers_.begin(), fingers_.end(), sdlFingerId);
  if (it != fingers_.end()) *it = -1;
}

// A quit does not stop the loop, so events queued behind it still reach the sink.
bool SdlWindow::PollEvents(InputSink& sink) {
  bool quit = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) Handle(event, sink, quit);
  return !quit;
}

void SdlWindow::Handle(const SDL_Event& event, InputSink& sink, bool& quit) {
  switch (event.type) {
    case SDL_QUIT:
      quit = true;
      break;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so holding a key gives one OnKeyDown.
      if (event.key.repeat != 0) break;
      if (event.key.keysym.sym == SDLK_ESCAPE) quit = true;
      sink.OnKeyDown(static_cast<int>(event.key.keysym.sym));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      sink.OnPointerDown(-1, FromWindow(event.button.x, event.button.y));
      break;
    case SDL_MOUSEMOTION:
      // Moves count only during a press; hovering is not reported.
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      sink.OnPointerMove(-1, FromWindow(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      // After a cancel on focus loss, the late release ends here and the sink gets no Up for a
      // cancelled pointer.
      if (!mouseDown_) break;
      mouseDown_ = false;
      sink.OnPointerUp(-1, FromWindow(event.button.x, event.button.y));
      break;
    case SDL_FINGERDOWN:
      sink.OnPointerDown(FingerSlot(event.tfinger.fingerId, true),
                         FromTouch(event.tfinger.x, event.tfinger.y));
      break;
    case SDL_FINGERMOTION: {
      const int slot = FingerSlot(event.tfinger.fingerId, false);
      // Fingers forgotten on focus loss have no slot, so their motion is ignored until they touch
      // down again.
      if (slot >= 0) sink.OnPointerMove(slot, FromTouch(event.tfinger.x, event.tfinger.y));
      break;
    }
    case SDL_FINGERUP: {
      const int slot = FingerSlot(event.tfinger.fingerId, false);
      if (slot < 0) break;
      // The slot was read above because this call erases the link between finger and slot.
      ReleaseFinger(event.tfinger.fingerId);
      sink.OnPointerUp(slot, FromTouch(event.tfinger.x, event.tfinger.y));
      break;
    }
    case SDL_APP_WILLENTERBACKGROUND:
      background_ = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      background_ = false;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Must precede OnResize, which passes on the refreshed size.
          RefreshSize();
          sink.OnResize(width_, height_);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimized_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimized_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          sink.OnFocus(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A finger or button held while focus leaves will never see its release.
          if (mouseDown_) sink.OnPointerCancel(-1, {0, 0});
          mouseDown_ = false;
          for (size_t i = 0; i < fingers_.size(); ++i) {
            if (fingers_[i] != -1) sink.OnPointerCancel(static_cast<int>(i), {0, 0});
          }
          // Cleared only after the loop, which needs each index as the id to cancel.
          fingers_.clear();
          sink.OnFocus(false);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void SdlWindow::Swap() {
  if (window_ != nullptr) SDL_GL_SwapWindow(window_);
}

}  // namespace lp::window
