// One glyph atlas baked from one or more TrueType faces (regular, bold, ...) with stb_truetype,
// and the text layout that reads it. All faces and a solid block share one texture, so every UI
// label and every plain panel of a frame can go into a single draw call. Glyphs are baked large
// (64 px) and scaled down when drawn, so one atlas serves every size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
  // Bakes every face that reads as a font; a face that does not is skipped and its text falls
  // back to the first good face. False when no face could be baked. Each face is checked before
  // stb_truetype reads it, and read from a copy of its bytes, so the caller's bytes are needed
  // only for the call.
  bool Build(const std::vector<std::string_view>& faces, float bakePixelHeight = 64);
  bool Build(std::string_view ttfBytes, float bakePixelHeight = 64) {
    return Build(std::vector<std::string_view>{ttfBytes}, bakePixelHeight);
  }
  bool Valid() const { return !faces_.empty(); }
  bool HasFace(int face) const;  // baked from its own bytes, not falling back
  // Why the face given to the last Build was not baked; empty when it was.
  const std::string& FaceFault(int face) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Coverage() const { return coverage_; }  // one byte per pixel
  // Hands the bitmap over for uploading; the layout needs none of it, and Coverage() is empty
  // after.
  std::vector<uint8_t> TakeCoverage() { return std::move(coverage_); }
  // A texel inside a fully covered block: quads sampled there draw in their vertex colour alone.
  float SolidU() const { return solidU_; }
  float SolidV() const { return solidV_; }

  // Lays out UTF-8 text in a face at the given line height (ascent to descent, in pixels).
  // Lines are aligned on x = 0 as asked and the whole block is centred on y = 0. Appends to `out`.
  void Layout(std::string_view utf8, float pixelHeight, TextAlign align,
              std::vector<GlyphQuad>& out, int face = 0) const;
  float LineWidth(std::string_view utf8Line, float pixelHeight, int face = 0) const;

 private:
  struct Glyph {
    float x0, y0, x1, y1;  // offsets from the pen at the baseline, y down, baked pixels
    float u0, v0, u1, v1;
    float advance;
  };
  struct Face {
    std::unordered_map<uint32_t, Glyph> glyphs;
    float ascent = 0;      // baked pixels above the baseline
    float lineHeight = 0;  // baked pixels from one baseline to the next
    bool own = false;      // false: a stand-in copy of the first good face
  };
  const Face* FaceOf(int face) const;
  static const Glyph* Find(const Face& face, uint32_t codepoint);
  static float LineWidth(const Face& face, std::string_view utf8Line, float scale);

  std::vector<Face> faces_;
  std::vector<std::string> faults_;
  std::vector<uint8_t> coverage_;
  int width_ = 0;
  int height_ = 0;
  float bakeHeight_ = 64;
  float solidU_ = 0;
  float solidV_ = 0;
};

// Decodes the next UTF-8 code point at `pos` and advances it; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& pos);

}  // namespace lp::render
