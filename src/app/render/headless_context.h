// An OpenGL ES 2 context with no window and no X server: EGL on Mesa's surfaceless platform,
// drawing into an offscreen framebuffer (RGBA8 colour and a depth buffer) of a chosen size.
//   HeadlessContext gl;
//   if (gl.Create(270, 480)) { renderer.Init(); renderer.Draw(frame, 270, 480); ... }
#pragma once

#include <memory>

namespace lp::render {

class HeadlessContext {
 public:
  HeadlessContext();
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  // Creates the context, makes it current and binds a framebuffer of the given size; false (and
  // one log line) when EGL or the framebuffer cannot be had.
  bool Create(int widthPx, int heightPx);
  // Replaces the framebuffer with one of a new size and binds it.
  bool Resize(int widthPx, int heightPx);
  void MakeCurrent();  // makes the context current and binds its framebuffer
  void Destroy();

  bool Valid() const;
  // True while this context is the calling thread's current one: GL calls made without a current
  // context do nothing, silently.
  bool IsCurrent() const;
  int Width() const;
  int Height() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lp::render
