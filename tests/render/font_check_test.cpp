// Fonts whose table directory is sound but whose tables or glyph data are corrupt: each is
// refused with a reason before stb_truetype reads it, and its text falls back to the good face.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/render/font_atlas.h"
#include "app/render/font_bake.h"
#include "app/render/font_check.h"
#include "app/render/stb_headers.h"
#include "platform/resources.h"

namespace lp::render {
namespace {

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string here, not an error.
std::string ReadFont(const char* name) {
  std::ifstream in(std::string(LIPCHAIN_ASSET_DIR) + "/fonts/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A font file to damage: its tables by tag, and glyph data found through loca.
class FontFile {
 public:
  // The table directory starts at byte 12 with 16 bytes a record: tag, checksum, offset, length.
  // It is read once, so table positions stay those of the undamaged file whatever a test writes
  // later.
  explicit FontFile(std::string bytes) : bytes_(std::move(bytes)) {
    for (uint32_t i = 0; i < U16(4); ++i) {
      const size_t record = 12 + i * 16;
      tables_[bytes_.substr(record, 4)] = {U32(record + 8), U32(record + 12)};
    }
  }
  std::string& Bytes() { return bytes_; }
  // A tag the font does not have makes at() throw.
  size_t Table(const std::string& tag) const { return tables_.at(tag).first; }
  size_t TableLength(const std::string& tag) const { return tables_.at(tag).second; }
  bool LongOffsets() const { return U16(Table("head") + 50) != 0; }
  size_t LocaEntry(uint32_t glyph) const { return Table("loca") + glyph * (LongOffsets() ? 4 : 2); }
  // The short format stores half the offset in 16 bits, so an odd offset loses its last bit and
  // the value must stay below 131072.
  void SetLoca(uint32_t glyph, uint32_t offset) {
    if (LongOffsets())
      Set32(LocaEntry(glyph), offset);
    else
      Set16(LocaEntry(glyph), offset / 2);
  }
  // Returns a position in the whole file, read from loca as it stands now, so an earlier SetLoca
  // on the same glyph moves the result.
  size_t Glyph(uint32_t glyph) const {
    const uint32_t at = LongOffsets() ? U32(LocaEntry(glyph)) : U16(LocaEntry(glyph)) * 2u;
    return Table("glyf") + at;
  }
  // 0 stands both for a font stb_truetype cannot open and for a codepoint without a glyph, so
  // callers need an index above 0.
  int GlyphFor(int codepoint) const {
    stbtt_fontinfo info{};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes_.data());
    return stbtt_InitFont(&info, data, 0) != 0 ? stbtt_FindGlyphIndex(&info, codepoint) : 0;
  }
  int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  // Font files are big-endian: bytes 0x01 0x02 read as 0x0102.
  uint32_t U16(size_t at) const { return (Byte(at) << 8) | Byte(at + 1); }
  uint32_t U32(size_t at) const { return (U16(at) << 16) | U16(at + 2); }
  // Only the low 16 bits of v are stored; higher bits are dropped.
  void Set16(size_t at, uint32_t v) {
    bytes_[at] = static_cast<char>(v >> 8);
    bytes_[at + 1] = static_cast<char>(v);
  }
  void Set32(size_t at, uint32_t v) {
    Set16(at, v >> 16);
    Set16(at + 2, v & 0xffff);
  }

 private:
  // The cast to uint8_t matters where char is signed: 0xFF would otherwise widen to 0xFFFFFFFF and
  // swamp the other byte in U16.
  uint32_t Byte(size_t at) const { return static_cast<uint8_t>(bytes_[at]); }
  std::string bytes_;
  std::map<std::string, std::pair<uint32_t, uint32_t>> tables_;
};

TEST(FontCheck, TheShippedFontsPass) {
  FontAtlas atlas;
  ASSERT_TRUE(atlas.Build({ReadFont("DejaVuSans.ttf"), ReadFont("DejaVuSans-Bold.ttf")}));
  EXPECT_EQ(atlas.FaceFault(0), "");
  EXPECT_EQ(atlas.FaceFault(1), "");
}

TEST(FontCheck, CorruptTablesAndGlyphsAreRefusedWithAReason) {
  const std::string regular = ReadFont("DejaVuSans.ttf");
  const FontFile original(regular);
  const auto a = static_cast<uint32_t>(original.GlyphFor('A'));
  const auto aAcute = static_cast<uint32_t>(original.GlyphFor(0xC1));  // A and an accent
  ASSERT_GT(a, 0u);
  // A glyph starts with its contour count, which is negative for a compound glyph. The damage
  // below writes at offsets that hold only for the right kind.
  ASSERT_LT(original.S16(original.Glyph(aAcute)), 0) << "expected a compound glyph";
  ASSERT_GT(original.S16(original.Glyph(a)), 0) << "expected a simple glyph";

  struct Case {
    const char* name;
    std::function<void(FontFile&)> damage;
    const char* fault;
  };
  // In a simple or compound glyph the box is at bytes 2 to 9. In a compound one the first
  // component's flags follow at 10 and its glyph index at 12; flag bit 2 says the component is
  // placed by x and y, so clearing it means placement by points. Entry a + 1 of loca is where
  // glyph a ends. A glyph count of a leaves indices 0 to a - 1, which puts 'A' itself past the
  // end.
  const Case cases[] = {
      {"glyph offset past the glyph table",
       [&](FontFile& f) { f.SetLoca(a + 1, static_cast<uint32_t>(f.TableLength("glyf")) + 4096); },
       "outside the glyph table"},
      {"ascent equal to descent",
       [](FontFile& f) { f.Set16(f.Table("hhea") + 4, f.U16(f.Table("hhea") + 6)); },
       "ascent is not above the descent"},
      {"no horizontal metrics", [](FontFile& f) { f.Set16(f.Table("hhea") + 34, 0); },
       "no horizontal metrics"},
      {"glyph box far too large",
       [&](FontFile& f) {
         // The box now runs from -32768 to 32767 across.
         f.Set16(f.Glyph(a) + 2, 0x8000);
         f.Set16(f.Glyph(a) + 6, 0x7fff);
       },
       "too large to bake"},
      {"outline outside its box",
       [&](FontFile& f) { f.Set16(f.Glyph(a) + 6, f.U16(f.Glyph(a) + 2) + 1); },
       "outline leaves its box"},
      {"point count past the glyph's data",
       [&](FontFile& f) {
         const size_t glyph = f.Glyph(a);
         const auto contours = static_cast<size_t>(f.S16(glyph));
         // The last contour's end point is the index of the final point, so 0xfffe claims 65535
         // points. With two contours it is written at byte 12 of the glyph.
         f.Set16(glyph + 10 + 2 * (contours - 1), 0xfffe);
       },
       "cut off"},
      {"component that is its own part",
       [&](FontFile& f) { f.Set16(f.Glyph(aAcute) + 12, aAcute); }, "component glyphs"},
      {"component placed by matching points",
       [&](FontFile& f) { f.Set16(f.Glyph(aAcute) + 10, f.U16(f.Glyph(aAcute) + 10) & ~2u); },
       "placed by points"},
      {"cmap leading past the last glyph", [&](FontFile& f) { f.Set16(f.Table("maxp") + 4, a); },
       "past the last glyph"},
      {"unknown glyph offset format", [](FontFile& f) { f.Set16(f.Table("head") + 50, 7); },
       "glyph offset format"},
      {"CFF outlines", [](FontFile& f) { f.Set32(0, 0x4F54544F); }, "CFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages its own copy, so faults do not add up.
    FontFile damaged(regular);
    c.damage(damaged);
    EXPECT_NE(CheckFontForBaking(damaged.Bytes(), {'A', 0xC1, 'z'}).find(c.fault),
              std::string::npos)
        << CheckFontForBaking(damaged.Bytes(), {'A', 0xC1, 'z'});

    FontAtlas alone;
    EXPECT_FALSE(alone.Build(damaged.Bytes()));
    FontAtlas withGood;
    // One good face is enough for Build to succeed; the refused one keeps its index, 1, and its
    // reason.
    ASSERT_TRUE(withGood.Build({regular, damaged.Bytes()}));
    EXPECT_FALSE(withGood.HasFace(1));
    EXPECT_NE(withGood.FaceFault(1).find(c.fault), std::string::npos) << withGood.FaceFault(1);
    std::vector<GlyphQuad> quads;
    // The text is A and its accented form in UTF-8, three bytes for two glyphs, asked for in the
    // damaged face.
    withGood.Layout("A\xC3\x81", 30, TextAlign::Left, quads, 1);
    EXPECT_EQ(quads.size(), 2u);  // drawn in the good face
  }
}

// The atlas keeps nothing that points into the caller's bytes: they may go once Build returns.
TEST(FontCheck, TheCallersBytesAreNotNeededAfterBuild) {
  FontAtlas atlas;
  {
    std::string bytes = ReadFont("DejaVuSans.ttf");
    ASSERT_TRUE(atlas.Build(bytes));
    // Overwriting the bytes before they are freed makes a stale pointer show up; freed memory
    // might still hold the intact font.
    std::fill(bytes.begin(), bytes.end(), '\xff');
  }
  std::vector<GlyphQuad> quads;
  atlas.Layout("Lips 40", 30, TextAlign::Center, quads);
  // Seven characters, but the space has no quad.
  EXPECT_EQ(quads.size(), 6u);
  EXPECT_GT(atlas.LineWidth("Lips 40", 30), 0);
}

// The baked levels keep only the atlas's covered rows and one empty row under them, which is
// what makes leaving the rest of the texture unset safe: every glyph, the lowest descender
// included, lies above that empty row at every level, and filtering reaches one texel past it.
TEST(FontBakeLevels, EveryGlyphLiesAboveAnEmptyRowAtEveryLevel) {
  Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
  FontBake fonts = FontBake::Read();
  fonts.Bake();
  ASSERT_TRUE(fonts.built);
  EXPECT_TRUE(fonts.bytes.empty()) << "the font files outlive the bake";
  EXPECT_EQ(fonts.read, (std::vector<bool>{true, true}));
  int width = fonts.atlas.Width(), height = fonts.atlas.Height();
  std::vector<GlyphQuad> glyphs;
  for (int face = 0; face < 2; ++face)
    fonts.atlas.Layout("gjpqy_|Qj\xC3\x85\xC3\x87\xC3\xBF", 40, TextAlign::Left, glyphs, face);
  ASSERT_FALSE(glyphs.empty());
  float lowest = 0;  // the lowest glyph edge, as a fraction of the atlas's height
  // Both v0 and v1 are compared, so it does not matter which of them is the bottom edge.
  for (const GlyphQuad& g : glyphs) lowest = std::max({lowest, g.v0, g.v1});
  ASSERT_LT(fonts.levels.size(), 16u);
  for (size_t level = 0; level < fonts.levels.size(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::vector<uint8_t>& rgba = fonts.levels[level];
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    ASSERT_EQ(rgba.size() % rowBytes, 0u);
    // The number of rows kept is not stored; it follows from the level's size and its width at
    // four bytes a pixel.
    const auto rows = static_cast<int>(rgba.size() / rowBytes);
    ASSERT_LE(rows, height);
    if (rows < height) {
      // The fraction holds at every level, only the height changes: with 300 rows kept of 512, the
      // lowest edge must lie above row 299, the empty one.
      EXPECT_LT(lowest * static_cast<float>(height), static_cast<float>(rows - 1))
          << "a glyph reaches the rows left unset";
      // Steps pixel by pixel through the last row; + 3 picks the alpha byte.
      for (size_t i = 0; i < rowBytes; i += 4)
        ASSERT_EQ(rgba[(static_cast<size_t>(rows) - 1) * rowBytes + i + 3], 0)
            << "the last row kept is not empty";
    }
    // Each level halves the one before, rounding down but never below 1, so this must follow the
    // level's checks.
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
  // Without this, a bake that kept every row would skip the checks above and still pass.
  EXPECT_LT(fonts.levels[0].size(), static_cast<size_t>(fonts.atlas.Width()) *
                                        static_cast<size_t>(fonts.atlas.Height()) * 4)
      << "the whole atlas is kept, empty rows included";
}

}  // namespace
}  // namespace lp::render
