// Whether a headless frame was really drawn. GL calls made with no current context do nothing
// and report nothing, so a test or benchmark could time or compare frames that never happened;
// this check says so instead.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "app/render/draw_list.h"
#include "app/render/gl.h"
#include "app/render/headless_context.h"
#include "app/render/renderer.h"

namespace lp::render {

// Empty when `context` is current and the renderer's last Draw of `frame` issued draw calls
// and left pixels that differ from the clear colour; otherwise what went wrong.
inline std::string CheckDrawn(const HeadlessContext& context, Renderer& renderer,
                              const FrameDraw& frame, int widthPx, int heightPx) {
  if (!context.IsCurrent()) return "no GL context is current";
  const RenderStats stats = renderer.LastStats();
  if (stats.meshDraws + stats.spriteBatches == 0) return "nothing was drawn (no draw calls)";
  const std::vector<uint8_t> rgba = renderer.ReadPixels(widthPx, heightPx);
  const lp::Color& clear = frame.camera.clearColor;
  const int expected[3] = {static_cast<int>(std::lround(clear.r * 255)),
                           static_cast<int>(std::lround(clear.g * 255)),
                           static_cast<int>(std::lround(clear.b * 255))};
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(rgba[i + static_cast<size_t>(c)] - expected[c]) > 2) return "";
    }
  }
  return "nothing was drawn (every pixel is the clear colour)";
}

}  // namespace lp::render
