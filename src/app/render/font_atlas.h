// Glyph atlas baked once from a TrueType font with stb_truetype, and the text layout that reads it.
// Glyphs are baked large (64 px) and scaled down when drawn, so one atlas serves every size.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lp::render {

// One glyph quad in pixels, y up, relative to the layout anchor. (u0, v0) belongs to the corner
// (x0, y0) and (u1, v1) to (x1, y1); v = 0 is the atlas bitmap's top row.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

enum class TextAlign { Left, Center, Right };

class FontAtlas {
 public:
  // Bakes the font; false when the bytes are not a font or the glyphs do not fit.
  bool Build(std::string_view ttfBytes, float bakePixelHeight = 64);
  bool Valid() const { return !glyphs_.empty(); }

  int AtlasSize() const { return atlasSize_; }
  const std::vector<uint8_t>& Coverage() const { return coverage_; }  // one byte per pixel

  // Lays out UTF-8 text at the given line height (ascent to descent, in pixels). Lines are
  // aligned on x = 0 as asked and the whole block is centred on y = 0. Appends to `out`.
  void Layout(std::string_view utf8, float pixelHeight, TextAlign align,
              std::vector<GlyphQuad>& out) const;
  float LineWidth(std::string_view utf8Line, float pixelHeight) const;

 private:
  struct Glyph {
    float x0, y0, x1, y1;  // offsets from the pen at the baseline, y down, baked pixels
    float u0, v0, u1, v1;
    float advance;
  };
  const Glyph* Find(uint32_t codepoint) const;

  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::vector<uint8_t> coverage_;
  int atlasSize_ = 0;
  float bakeHeight_ = 64;
  float ascent_ = 0;      // baked pixels above the baseline
  float lineHeight_ = 0;  // baked pixels from one baseline to the next
};

// Decodes the next UTF-8 code point at `pos` and advances it; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& pos);

}  // namespace lp::render
