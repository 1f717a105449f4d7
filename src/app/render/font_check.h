// Checks a TrueType file before stb_truetype bakes it. stb_truetype trusts every offset, count and
// flag in the file, so a font with a sound table directory but corrupt tables or glyph data makes
// it read outside the bytes (or recurse without end, or assert). The check walks everything the
// baker will read for the glyphs asked for, with bounds, and says what is wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lp::render {

struct FontCheckLimits {
  float bakePixelHeight = 64;
  int maxGlyphPixels = 256;  // a glyph box larger than this at the bake height is corrupt
};

// Empty when stb_truetype can bake these code points from the bytes (and lay them out) without
// reading outside them; otherwise a short description of the first fault found.
std::string CheckFontForBaking(std::string_view bytes, const std::vector<int>& codepoints,
                               const FontCheckLimits& limits = {});

}  // namespace lp::render
