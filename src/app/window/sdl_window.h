// The desktop window: SDL2 with an OpenGL ES 2 context and vsync, turning SDL's mouse, touch,
// key and window events into InputSink calls.
//   SdlWindow window;
//   if (!window.Open("lipchain")) return 1;
//   while (window.PollEvents(input)) { renderer.Draw(frame, window.Width(), window.Height());
//   window.Swap(); }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/window/input_sink.h"

struct SDL_Window;
union SDL_Event;

namespace lp::window {

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window with a current GLES2 context; false (and one log line) on failure.
  bool Open(const std::string& title, int width = 540, int height = 960, bool resizable = true);
  void Close();
  // Hands this frame's events to the sink; false once the player asked to quit (close or Esc).
  bool PollEvents(InputSink& sink);
  void Swap();

  int Width() const { return width_; }  // drawable pixels
  int Height() const { return height_; }
  bool IsMinimized() const { return minimized_; }
  bool InBackground() const { return background_; }
  bool IsOpen() const { return window_ != nullptr; }
  bool HasVsync() const { return vsync_; }  // false: the caller paces its own frames

 private:
  void Handle(const SDL_Event& event, InputSink& sink, bool& quit);
  void RefreshSize();
  glm::vec2 FromWindow(int x, int y) const;     // window points -> bottom-left pixels
  glm::vec2 FromTouch(float x, float y) const;  // normalised touch -> bottom-left pixels
  int FingerSlot(int64_t sdlFingerId, bool allocate);
  void ReleaseFinger(int64_t sdlFingerId);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  int width_ = 0;
  int height_ = 0;
  bool minimized_ = false;
  bool background_ = false;
  bool mouseDown_ = false;
  bool vsync_ = false;
  std::vector<int64_t> fingers_;  // slot index = the finger id the game sees
};

}  // namespace lp::window
