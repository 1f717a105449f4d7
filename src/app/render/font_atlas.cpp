// Bakes Latin-1 plus a few game symbols of every face into one atlas, and lays text out from it.
#include "app/render/font_atlas.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "app/render/font_check.h"
#include "app/render/stb_headers.h"

namespace lp::render {
namespace {

// Symbols the game's labels use beyond Latin-1: hearts, bullet, ellipsis, euro, star, arrow, tick.
constexpr std::array<int, 10> kExtraCodepoints = {0x2665, 0x2661, 0x2022, 0x2026, 0x20AC,
                                                  0x2605, 0x2192, 0x2713, 0x2190, 0xFFFD};
constexpr int kPadding = 4;  // keeps neighbours apart in the smaller mip levels

}  // namespace

// Decodes one UTF-8 sequence and moves pos past it; pos must be inside the text. At least one byte
// is consumed on every path, so loops over a string end. Example: E2 99 A5 starts with cp = 2,
// becomes 0x99 after the second byte and 0x2665 after the third.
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
    // A stray continuation byte, or a lead of 0xF8 and above, costs one byte and yields the
    // replacement character.
    return 0xFFFD;
  }
  for (int i = 0; i < extra; ++i) {
    // The byte that breaks a sequence is not consumed, so C3 followed by 'A' gives 0xFFFD now and
    // 'A' on the next call.
    if (pos >= text.size() || (byte(pos) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(pos++) & 0x3Fu);
  }
  return cp;
}

namespace {

// One face's glyph ranges while it is being packed.
struct FaceSource {
  std::string bytes;  // stb_truetype reads these through `info` until the source is gone
  stbtt_fontinfo info{};
  bool ok = false;
  std::array<stbtt_packedchar, 95> ascii{};
  std::array<stbtt_packedchar, 96> latin1{};
  std::array<stbtt_packedchar, kExtraCodepoints.size()> extra{};
  // A copy per face, because stbtt_pack_range wants a pointer to non-const ints.
  std::array<int, kExtraCodepoints.size()> extraCodes = kExtraCodepoints;
  std::array<stbtt_pack_range, 3> ranges{};
  size_t firstRect = 0;

  // The ranges point into this object's own arrays, so a source must not be copied or moved once
  // prepared. Build sizes its vector up front for that reason.
  void Prepare(float bakePixelHeight) {
    ranges[0] = {bakePixelHeight, 32, nullptr, 95, ascii.data(), 0, 0};
    ranges[1] = {bakePixelHeight, 160, nullptr, 96, latin1.data(), 0, 0};
    ranges[2] = {
        bakePixelHeight, 0, extraCodes.data(), static_cast<int>(extra.size()), extra.data(), 0, 0};
  }
  static constexpr size_t kGlyphCount = 95 + 96 + kExtraCodepoints.size();
};

// Every code point a face bakes, for the check that runs before stb_truetype reads it.
std::vector<int> BakedCodepoints() {
  // These must stay the same code points that Prepare puts into its ranges, or glyphs would be
  // baked without having been checked.
  std::vector<int> all;
  for (int cp = 32; cp < 32 + 95; ++cp) all.push_back(cp);
  for (int cp = 160; cp < 160 + 96; ++cp) all.push_back(cp);
  all.insert(all.end(), kExtraCodepoints.begin(), kExtraCodepoints.end());
  return all;
}

constexpr int kSolidSize = 16;  // solid for a few mip levels, so small panels stay exact too

struct PackedAtlas {
  std::vector<uint8_t> coverage;
  float solidU = 0, solidV = 0;  // the centre of the solid block
};

// Packs every good face's glyphs and the solid block into a width x height coverage bitmap;
// false when they do not fit.
bool PackFaces(std::vector<FaceSource>& sources, int width, int height, PackedAtlas& out) {
  std::vector<uint8_t>& coverage = out.coverage;
  // Clearing here lets Build retry with a larger size and start from a blank bitmap.
  coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  stbtt_pack_context pack;
  if (stbtt_PackBegin(&pack, coverage.data(), width, height, 0, kPadding, nullptr) == 0) {
    return false;
  }
  std::vector<stbrp_rect> rects;
  rects.reserve(sources.size() * FaceSource::kGlyphCount + 1);
  for (FaceSource& source : sources) {
    if (!source.ok) continue;
    // Remembers where this face's rectangles begin, because all faces share one list and rendering
    // needs each face's own part again.
    source.firstRect = rects.size();
    rects.resize(source.firstRect + FaceSource::kGlyphCount);
    const int gathered = stbtt_PackFontRangesGatherRects(&pack, &source.info, source.ranges.data(),
                                                         3, rects.data() + source.firstRect);
    rects.resize(source.firstRect + static_cast<size_t>(gathered));
  }
  // stb_rect_pack loses its footing on a rectangle wider or taller than the atlas.
  for (const stbrp_rect& rect : rects) {
    if (rect.w < 0 || rect.h < 0 || rect.w > width || rect.h > height) {
      // Once PackBegin has succeeded, each way out has to call PackEnd, which frees the packer's
      // memory.
      stbtt_PackEnd(&pack);
      return false;
    }
  }
  stbrp_rect solid{};
  solid.w = solid.h = kSolidSize + kPadding;
  // Pushed last, so that rects.back() finds the solid block after packing.
  rects.push_back(solid);
  // One call places all faces and the block together, so they cannot overlap; a single rectangle
  // left over rejects this atlas size.
  stbtt_PackFontRangesPackRects(&pack, rects.data(), static_cast<int>(rects.size()));
  bool packed = true;
  for (const stbrp_rect& rect : rects) packed = packed && rect.was_packed != 0;
  for (FaceSource& source : sources) {
    if (!packed || !source.ok) continue;
    packed = stbtt_PackFontRangesRenderIntoRects(&pack, &source.info, source.ranges.data(), 3,
                                                 rects.data() + source.firstRect) != 0;
  }
  stbtt_PackEnd(&pack);
  if (!packed) return false;

  const stbrp_rect& block = rects.back();
  // Only the 16 x 16 square is filled; the padding included in the rectangle stays 0 and separates
  // it from its neighbours.
  for (int y = block.y; y < block.y + kSolidSize; ++y) {
    std::fill_n(coverage.begin() + static_cast<std::ptrdiff_t>(y) * width + block.x, kSolidSize,
                uint8_t{255});
  }
  // Sampling the middle keeps filtering away from the edges: a block at x = 100 in a 1024 wide
  // atlas gives 108 / 1024, about 0.105.
  out.solidU = (static_cast<float>(block.x) + kSolidSize * 0.5f) / static_cast<float>(width);
  out.solidV = (static_cast<float>(block.y) + kSolidSize * 0.5f) / static_cast<float>(height);
  return true;
}

}  // namespace

// Checks and opens each font, packs the usable ones into the smallest atlas that holds them, then
// records metrics and glyphs. One usable font is enough for success; on failure no faces remain
// and faults_ holds the reasons, by the index of the input.
bool FontAtlas::Build(const std::vector<std::string_view>& fontBytes, float bakePixelHeight) {
  faces_.clear();
  coverage_.clear();
  width_ = height_ = 0;
  bakeHeight_ = bakePixelHeight;
  faults_.assign(fontBytes.size(), std::string());
  std::vector<FaceSource> sources(fontBytes.size());
  const std::vector<int> codepoints = BakedCodepoints();
  FontCheckLimits limits;
  limits.bakePixelHeight = bakePixelHeight;
  limits.maxGlyphPixels = static_cast<int>(bakePixelHeight * 4);
  bool any = false;
  for (size_t i = 0; i < fontBytes.size(); ++i) {
    FaceSource& source = sources[i];
    faults_[i] = CheckFontForBaking(fontBytes[i], codepoints, limits);
    source.Prepare(bakePixelHeight);
    if (!faults_[i].empty()) continue;
    // stbtt_InitFont keeps a pointer to the data, so the bytes are copied first and stay in the
    // source until the glyphs are recorded.
    source.bytes.assign(fontBytes[i]);
    const auto* data = reinterpret_cast<const unsigned char*>(source.bytes.data());
    source.ok = stbtt_InitFont(&source.info, data, 0) != 0;
    if (!source.ok) faults_[i] = "stb_truetype cannot read it";
    any = any || source.ok;
  }
  if (!any) return false;

  // Tried from small to large; the first size that fits wins.
  const std::array<std::array<int, 2>, 3> sizes = {{{1024, 1024}, {1024, 2048}, {2048, 2048}}};
  PackedAtlas packed;
  for (const auto& [width, height] : sizes) {
    if (PackFaces(sources, width, height, packed)) {
      width_ = width;
      height_ = height;
      break;
    }
  }
  // A width still at 0 means that no size worked. Fonts rejected earlier keep their own fault.
  if (width_ == 0) {
    for (size_t i = 0; i < sources.size(); ++i) {
      if (sources[i].ok) faults_[i] = "its glyphs do not fit the largest atlas";
    }
    faces_.clear();
    return false;
  }
  coverage_ = std::move(packed.coverage);
  solidU_ = packed.solidU;
  solidV_ = packed.solidV;

  for (FaceSource& source : sources) {
    // A rejected font still gets an entry, with own unset, so face numbers match the order of
    // fontBytes.
    Face& face = faces_.emplace_back();
    if (!source.ok) continue;
    face.own = true;
    const float scale = stbtt_ScaleForPixelHeight(&source.info, bakePixelHeight);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&source.info, &ascent, &descent, &lineGap);
    face.ascent = static_cast<float>(ascent) * scale;
    // descent is negative below the baseline, so subtracting it adds: 800, -200 and a gap of 100
    // at scale 0.05 give a pitch of 55.
    face.lineHeight = static_cast<float>(ascent - descent + lineGap) * scale;
    const float invW = 1.0f / static_cast<float>(width_);
    const float invH = 1.0f / static_cast<float>(height_);
    const auto add = [&](uint32_t cp, const stbtt_packedchar& c) {
      // Packing draws the font's missing-glyph box for such a code point; leaving it out of the
      // map lets Find choose a fallback.
      if (stbtt_FindGlyphIndex(&source.info, static_cast<int>(cp)) == 0)
        return;  // not in this font
      face.glyphs[cp] = {c.xoff,      c.yoff,      c.xoff2,     c.yoff2,   c.x0 * invW,
                         c.y0 * invH, c.x1 * invW, c.y1 * invH, c.xadvance};
    };
    for (size_t i = 0; i < source.ascii.size(); ++i)
      add(static_cast<uint32_t>(32 + i), source.ascii[i]);
    for (size_t i = 0; i < source.latin1.size(); ++i)
      add(static_cast<uint32_t>(160 + i), source.latin1[i]);
    for (size_t i = 0; i < source.extra.size(); ++i)
      add(static_cast<uint32_t>(source.extraCodes[i]), source.extra[i]);
  }
  return true;
}

bool FontAtlas::HasFace(int face) const {
  return face >= 0 && static_cast<size_t>(face) < faces_.size() && faces_[face].own;
}

const std::string& FontAtlas::FaceFault(int face) const {
  // Gives an out-of-range face an empty string that outlives the call, since a reference is
  // returned.
  static const std::string kNone;
  return face >= 0 && static_cast<size_t>(face) < faults_.size()
             ? faults_[static_cast<size_t>(face)]
             : kNone;
}

// Falls back to the first usable face when the one asked for is absent; null only if there is
// none.
const FontAtlas::Face* FontAtlas::FaceOf(int face) const {
  if (HasFace(face)) return &faces_[static_cast<size_t>(face)];
  for (const Face& f : faces_) {
    if (f.own) return &f;
  }
  return nullptr;
}

// Tries the code point, then 0xFFFD, then '?'. On null the callers skip the character without any
// advance.
const FontAtlas::Glyph* FontAtlas::Find(const Face& face, uint32_t codepoint) {
  auto it = face.glyphs.find(codepoint);
  if (it != face.glyphs.end()) return &it->second;
  it = face.glyphs.find(0xFFFD);
  if (it == face.glyphs.end()) it = face.glyphs.find('?');
  return it != face.glyphs.end() ? &it->second : nullptr;
}

// Adds up advances in baked pixels and scales once at the end, stopping at a newline. Layout
// relies on it using the same Find and advances, or aligned lines would drift.
float FontAtlas::LineWidth(const Face& face, std::string_view utf8Line, float scale) {
  float width = 0;
  size_t pos = 0;
  while (pos < utf8Line.size()) {
    const uint32_t cp = NextCodepoint(utf8Line, pos);
    if (cp == '\n') break;
    if (const Glyph* g = Find(face, cp)) width += g->advance;
  }
  return width * scale;
}

float FontAtlas::LineWidth(std::string_view utf8Line, float pixelHeight, int face) const {
  const Face* f = FaceOf(face);
  return f != nullptr ? LineWidth(*f, utf8Line, pixelHeight / bakeHeight_) : 0;
}

// Appends quads to out without clearing it, placed around the origin with y up. The block is
// centred vertically, while align decides whether x = 0 is a line's left end, middle or right end.
void FontAtlas::Layout(std::string_view utf8, float pixelHeight, TextAlign align,
                       std::vector<GlyphQuad>& out, int faceIndex) const {
  const Face* face = FaceOf(faceIndex);
  if (face == nullptr || utf8.empty() || pixelHeight <= 0) return;
  const float s = pixelHeight / bakeHeight_;
  size_t lines = 1;
  for (char c : utf8) lines += c == '\n' ? 1 : 0;
  // Block height counts the full line pitch, so single lines sit a little above centre by half
  // the line gap; that reads as centred for capitals and digits.
  float baseline = static_cast<float>(lines) * face->lineHeight * s * 0.5f - face->ascent * s;
  size_t lineStart = 0;
  // The <= gives text ending in a newline its last empty line, matching the count above; after the
  // final line lineStart is size + 1 and the loop ends.
  while (lineStart <= utf8.size()) {
    size_t lineEnd = utf8.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = utf8.size();
    const std::string_view line = utf8.substr(lineStart, lineEnd - lineStart);
    const float width = LineWidth(*face, line, s);
    float pen =
        align == TextAlign::Left ? 0 : (align == TextAlign::Center ? -width * 0.5f : -width);
    size_t pos = 0;
    while (pos < line.size()) {
      const Glyph* g = Find(*face, NextCodepoint(line, pos));
      if (g == nullptr) continue;
      // A glyph without width, such as a space, adds no quad but still moves the pen.
      if (g->x1 > g->x0) {
        // Baked offsets grow downward and the layout grows upward, so y1 becomes the bottom edge
        // and v is swapped along with it. With baseline 0 and s = 0.5, y0 = -40 and y1 = 8 give a
        // quad from -4 to 20.
        out.push_back({pen + g->x0 * s, baseline - g->y1 * s, pen + g->x1 * s, baseline - g->y0 * s,
                       g->u0, g->v1, g->u1, g->v0});
      }
      pen += g->advance * s;
    }
    // For two lines with pitch 60, ascent 48 and s = 0.5, the baseline starts at 30 - 24 = 6 and
    // drops by 30 to -24.
    baseline -= face->lineHeight * s;
    lineStart = lineEnd + 1;
  }
}

}  // namespace lp::render
