// Font files, baked into a glyph atlas and laid out as the renderer would.
#include <string>
#include <vector>

#include "app/render/font_atlas.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy that dies with this call, so a read kept past the bake shows as use-after-free.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  lp::render::FontAtlas atlas;
  if (!atlas.Build(std::vector<std::string_view>{bytes}, 32)) return 0;
  std::vector<lp::render::GlyphQuad> quads;
  atlas.Layout("Level 12\nTap to start \xE2\x99\xA5", 24, lp::render::TextAlign::Center, quads);
  atlas.LineWidth("Money 250", 24);
  return 0;
}
