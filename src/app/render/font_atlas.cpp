// Bakes Latin-1 plus a few game symbols into one square atlas, and lays text out from it.
#include "app/render/font_atlas.h"

#include <array>

#include "app/render/stb_headers.h"

namespace lp::render {
namespace {

// Symbols the game's labels use beyond Latin-1: hearts, bullet, ellipsis, euro, star, arrow, tick.
constexpr std::array<int, 10> kExtraCodepoints = {0x2665, 0x2661, 0x2022, 0x2026, 0x20AC,
                                                  0x2605, 0x2192, 0x2713, 0x2190, 0xFFFD};
constexpr int kPadding = 4;  // keeps neighbours apart in the smaller mip levels

}  // namespace

uint32_t NextCodepoint(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos++);
  if (lead < 0x80) return lead;
  int extra = 0;
  uint32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07u;
  } else {
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size() || (byte(pos) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(pos++) & 0x3Fu);
  }
  return cp;
}

bool FontAtlas::Build(std::string_view ttfBytes, float bakePixelHeight) {
  glyphs_.clear();
  const auto* data = reinterpret_cast<const unsigned char*>(ttfBytes.data());
  stbtt_fontinfo info;
  if (ttfBytes.size() < 12 ||
      stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)) == 0) {
    return false;
  }
  bakeHeight_ = bakePixelHeight;
  const float scale = stbtt_ScaleForPixelHeight(&info, bakePixelHeight);
  int ascent = 0;
  int descent = 0;
  int lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  ascent_ = static_cast<float>(ascent) * scale;
  lineHeight_ = static_cast<float>(ascent - descent + lineGap) * scale;

  std::array<stbtt_packedchar, 95> ascii{};
  std::array<stbtt_packedchar, 96> latin1{};
  std::array<stbtt_packedchar, kExtraCodepoints.size()> extra{};
  std::array<int, kExtraCodepoints.size()> extraCodes = kExtraCodepoints;
  std::array<stbtt_pack_range, 3> ranges{};
  ranges[0] = {bakePixelHeight, 32, nullptr, 95, ascii.data(), 0, 0};
  ranges[1] = {bakePixelHeight, 160, nullptr, 96, latin1.data(), 0, 0};
  ranges[2] = {
      bakePixelHeight, 0, extraCodes.data(), static_cast<int>(extra.size()), extra.data(), 0, 0};

  for (int size : {1024, 2048}) {
    coverage_.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    stbtt_pack_context pack;
    if (stbtt_PackBegin(&pack, coverage_.data(), size, size, 0, kPadding, nullptr) == 0) break;
    const int packed = stbtt_PackFontRanges(&pack, data, 0, ranges.data(), 3);
    stbtt_PackEnd(&pack);
    if (packed == 0) continue;
    atlasSize_ = size;
    const float inv = 1.0f / static_cast<float>(size);
    const auto add = [&](uint32_t cp, const stbtt_packedchar& c) {
      if (c.x1 <= c.x0 && cp != ' ' && cp != 0xA0) return;  // not in this font
      glyphs_[cp] = {c.xoff,     c.yoff,     c.xoff2,    c.yoff2,   c.x0 * inv,
                     c.y0 * inv, c.x1 * inv, c.y1 * inv, c.xadvance};
    };
    for (size_t i = 0; i < ascii.size(); ++i) add(static_cast<uint32_t>(32 + i), ascii[i]);
    for (size_t i = 0; i < latin1.size(); ++i) add(static_cast<uint32_t>(160 + i), latin1[i]);
    for (size_t i = 0; i < extra.size(); ++i) add(static_cast<uint32_t>(extraCodes[i]), extra[i]);
    return Valid();
  }
  coverage_.clear();
  atlasSize_ = 0;
  return false;
}

const FontAtlas::Glyph* FontAtlas::Find(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  if (it != glyphs_.end()) return &it->second;
  it = glyphs_.find(0xFFFD);
  if (it == glyphs_.end()) it = glyphs_.find('?');
  return it != glyphs_.end() ? &it->second : nullptr;
}

float FontAtlas::LineWidth(std::string_view utf8Line, float pixelHeight) const {
  float width = 0;
  size_t pos = 0;
  while (pos < utf8Line.size()) {
    const uint32_t cp = NextCodepoint(utf8Line, pos);
    if (cp == '\n') break;
    if (const Glyph* g = Find(cp)) width += g->advance;
  }
  return width * pixelHeight / bakeHeight_;
}

void FontAtlas::Layout(std::string_view utf8, float pixelHeight, TextAlign align,
                       std::vector<GlyphQuad>& out) const {
  if (!Valid() || utf8.empty() || pixelHeight <= 0) return;
  const float s = pixelHeight / bakeHeight_;
  size_t lines = 1;
  for (char c : utf8) lines += c == '\n' ? 1 : 0;
  // Block height counts the full line pitch, so single lines sit a little above centre by half
  // the line gap; that reads as centred for capitals and digits.
  float baseline = static_cast<float>(lines) * lineHeight_ * s * 0.5f - ascent_ * s;
  size_t lineStart = 0;
  while (lineStart <= utf8.size()) {
    size_t lineEnd = utf8.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = utf8.size();
    const std::string_view line = utf8.substr(lineStart, lineEnd - lineStart);
    const float width = LineWidth(line, pixelHeight);
    float pen =
        align == TextAlign::Left ? 0 : (align == TextAlign::Center ? -width * 0.5f : -width);
    size_t pos = 0;
    while (pos < line.size()) {
      const Glyph* g = Find(NextCodepoint(line, pos));
      if (g == nullptr) continue;
      if (g->x1 > g->x0) {
        out.push_back({pen + g->x0 * s, baseline - g->y1 * s, pen + g->x1 * s, baseline - g->y0 * s,
                       g->u0, g->v1, g->u1, g->v0});
      }
      pen += g->advance * s;
    }
    baseline -= lineHeight_ * s;
    lineStart = lineEnd + 1;
  }
}

}  // namespace lp::render
