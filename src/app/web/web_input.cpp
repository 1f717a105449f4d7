// Touch handlers return true so the browser neither scrolls, zooms nor sends the mouse events it
// would otherwise make up from a touch (which would press every button twice).
#include "app/web/web_input.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kCanvas = "#canvas";
// Wider than this (width over height) and the game keeps a portrait column in the middle.
constexpr double kWidestAspect = 0.75;
// Above this pixel ratio a phone fills far more pixels than the eye tells apart; the canvas is
// scaled up by the browser past it.
constexpr double kMaxPixelRatio = 3.0;

// clang-format off
// Each side is set only when it changes: setting one, even to the size it has, reallocates the
// drawing buffers.
EM_JS(void, lp_canvas_place, (double width, double height, int widthPx, int heightPx), {
  const canvas = Module.canvas;
  canvas.style.width = width + 'px';
  canvas.style.height = height + 'px';
  if (canvas.width !== widthPx) canvas.width = widthPx;
  if (canvas.height !== heightPx) canvas.height = heightPx;
});
EM_JS(double, lp_canvas_left, (), { return Module.canvas.getBoundingClientRect().left; });
EM_JS(double, lp_canvas_top, (), { return Module.canvas.getBoundingClientRect().top; });
EM_JS(double, lp_window_width, (), { return document.documentElement.clientWidth || window.innerWidth; });
EM_JS(double, lp_window_height, (), { return window.innerHeight; });
// clang-format on

// Sends every browser event the input follows to the given handlers, or, with null ones, stops.
void Route(void* self, em_touch_callback_func touch, em_mouse_callback_func mouse,
           em_ui_callback_func resize) {
  emscripten_set_touchstart_callback(kCanvas, self, EM_TRUE, touch);
  emscripten_set_touchmove_callback(kCanvas, self, EM_TRUE, touch);
  emscripten_set_touchend_callback(kCanvas, self, EM_TRUE, touch);
  emscripten_set_touchcancel_callback(kCanvas, self, EM_TRUE, touch);
  emscripten_set_mousedown_callback(kCanvas, self, EM_TRUE, mouse);
  // Moves and the release are followed on the whole page, so a drag that leaves the canvas
  // still ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, mouse);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, resize);
}

}  // namespace

WebInput::WebInput(lp::Engine& engine, lipchain::TestAdService* ads)
    : engine_(engine), router_(engine, ads) {
  Layout();
  Route(this, OnTouch, OnMouse, OnResize);
}

WebInput::~WebInput() { Route(nullptr, nullptr, nullptr, nullptr); }

CanvasPlace WebInput::PlaceCanvas() {
  CanvasPlace place;
  const double windowW = std::max(1.0, lp_window_width());
  const double windowH = std::max(1.0, lp_window_height());
  place.cssHeight = windowH;
  place.cssWidth = std::min(windowW, std::floor(windowH * kWidestAspect));
  place.ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
  place.widthPx = std::max(1, static_cast<int>(std::lround(place.cssWidth * place.ratio)));
  place.heightPx = std::max(1, static_cast<int>(std::lround(place.cssHeight * place.ratio)));
  place.dragWidthPx = std::max(
      place.widthPx, static_cast<int>(std::lround(std::min(windowW, windowH) * place.ratio)));
  lp_canvas_place(place.cssWidth, place.cssHeight, place.widthPx, place.heightPx);
  return place;
}

void WebInput::Layout() {
  const CanvasPlace place = PlaceCanvas();
  cssWidth_ = place.cssWidth;
  cssHeight_ = place.cssHeight;
  widthPx_ = place.widthPx;
  heightPx_ = place.heightPx;
  dragWidthPx_ = place.dragWidthPx;
  left_ = lp_canvas_left();
  top_ = lp_canvas_top();
  engine_.SetScreenSize(widthPx_, heightPx_);
  engine_.SetDragWidth(dragWidthPx_);
}

glm::vec2 WebInput::ToPixels(double clientX, double clientY) const {
  const double sx = widthPx_ / cssWidth_;
  const double sy = heightPx_ / cssHeight_;
  return {static_cast<float>((clientX - left_) * sx),
          static_cast<float>(heightPx_ - (clientY - top_) * sy)};
}

glm::vec2 WebInput::PageFromPixels(glm::vec2 pixel) const {
  return {static_cast<float>(left_ + pixel.x * cssWidth_ / widthPx_),
          static_cast<float>(top_ +
                             (static_cast<double>(heightPx_) - pixel.y) * cssHeight_ / heightPx_)};
}

int WebInput::Slot(long identifier, bool allocate) {
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (fingerUsed_[i] && fingers_[i] == identifier) return static_cast<int>(i);
  }
  if (!allocate) return -1;
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (!fingerUsed_[i]) {
      fingerUsed_[i] = true;
      fingers_[i] = identifier;
      return static_cast<int>(i);
    }
  }
  return -1;  // more fingers than the game follows
}

EM_BOOL WebInput::OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  auto& input = *static_cast<WebInput*>(self);
  lipchain::AdInputRouter& router = input.router_;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    const glm::vec2 p = input.ToPixels(touch.clientX, touch.clientY);
    const long id = touch.identifier;
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        if (const int slot = input.Slot(id, true); slot >= 0) router.Down(slot, p);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        if (const int slot = input.Slot(id, false); slot >= 0) router.Move(slot, p);
        break;
      case EMSCRIPTEN_EVENT_TOUCHEND:
        if (const int slot = input.Slot(id, false); slot >= 0) {
          router.Up(slot, p);
          input.fingerUsed_[static_cast<size_t>(slot)] = false;
        }
        break;
      default:  // cancelled: the browser took the touch for itself
        if (const int slot = input.Slot(id, false); slot >= 0) {
          router.Cancel(slot);
          input.fingerUsed_[static_cast<size_t>(slot)] = false;
        }
        break;
    }
  }
  return EM_TRUE;
}

// The mouse is finger -1 to the router, as in the desktop window.
EM_BOOL WebInput::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
  auto& input = *static_cast<WebInput*>(self);
  if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  constexpr int kMouse = -1;
  const glm::vec2 p = input.ToPixels(event->clientX, event->clientY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      input.mouseHeld_ = true;
      input.router_.Move(kMouse, p);
      input.router_.Down(kMouse, p);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      input.router_.Move(kMouse, p);
      return input.mouseHeld_ ? EM_TRUE : EM_FALSE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (!input.mouseHeld_) return EM_FALSE;
      input.mouseHeld_ = false;
      input.router_.Up(kMouse, p);
      return EM_TRUE;
    default:
      return EM_FALSE;
  }
}

EM_BOOL WebInput::OnResize(int, const EmscriptenUiEvent*, void* self) {
  static_cast<WebInput*>(self)->Layout();
  return EM_FALSE;
}
