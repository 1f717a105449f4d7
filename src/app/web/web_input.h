// The page's canvas and pointers: keeps the canvas a portrait column filling the window (its
// backing store at the device's pixel ratio), and feeds touches and the mouse to the engine in
// backing-store pixels with the origin at the bottom left, as the desktop window does; while a
// test ad or consent screen is up, the presses that went down on it go to it instead.
#pragma once

#include <emscripten/html5.h>

#include <array>

#include "app/ads/ad_input.h"

#include "platform/engine.h"

// The canvas as the window has room for it: its size on the page and in backing-store pixels.
struct CanvasPlace {
  double cssWidth = 1, cssHeight = 1, ratio = 1;
  int widthPx = 1, heightPx = 1;
  int dragWidthPx = 1;  // see WebInput::DragWidthPx
};

class WebInput {
 public:
  // Sizes and places the canvas for the window as it is now. Called before the drawing context
  // exists too, so the context is made at its final size: every later change of the backing
  // store's size reallocates the drawing buffers.
  static CanvasPlace PlaceCanvas();

  // Registers the page's callbacks; `ads` (the built-in ad service's screens) may be null.
  WebInput(lp::Engine& engine, lipchain::TestAdService* ads);
  ~WebInput();
  WebInput(const WebInput&) = delete;
  WebInput& operator=(const WebInput&) = delete;

  int WidthPx() const { return widthPx_; }
  int HeightPx() const { return heightPx_; }
  void Layout();  // after the window or the pixel ratio changed
  // A backing-store pixel (origin bottom left) as page coordinates, where a touch would land.
  glm::vec2 PageFromPixels(glm::vec2 pixel) const;
  // The width a drag across the game is measured against: the column's, or in a landscape
  // window the portrait width of the same screen (its short side), so the same finger travel
  // steers as far either way.
  int DragWidthPx() const { return dragWidthPx_; }

 private:
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL OnResize(int type, const EmscriptenUiEvent* event, void* self);
  glm::vec2 ToPixels(double clientX, double clientY) const;
  int Slot(long identifier, bool allocate);

  lp::Engine& engine_;
  int widthPx_ = 1;
  int heightPx_ = 1;
  int dragWidthPx_ = 1;
  lipchain::AdInputRouter router_;
  double left_ = 0, top_ = 0, cssWidth_ = 1, cssHeight_ = 1;
  bool mouseHeld_ = false;
  // Browser touch identifiers mapped to small finger ids, reused once lifted.
  std::array<long, 10> fingers_{};
  std::array<bool, 10> fingerUsed_{};
};
