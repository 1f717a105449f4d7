// Flat geometry on the CPU: how much of an image each fill covers, batching by texture, and
// where text lands for each alignment.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/render/font_atlas.h"
#include "app/render/sprite_batch.h"

namespace lp::render {
namespace {

// The box starts inside out, so the first vertex measured replaces all four limits. With no
// vertices it stays that way and the area stays 0.
struct Coverage {
  double area = 0;
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};

// Reads the vertices as a plain triangle list, three per triangle, across all batches. Areas are
// summed, so overlapping triangles count twice and show up as too much area.
Coverage Measure(const SpriteBatcher& batcher) {
  Coverage c;
  const auto& v = batcher.Vertices();
  // Writing the bound as i + 2 keeps the unsigned arithmetic from wrapping when there are no
  // vertices.
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const double cross = (v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) -
                         (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y);
    // Half the cross product is the triangle's area; its sign depends only on the winding, which
    // is dropped here.
    c.area += std::abs(cross) * 0.5;
  }
  for (const SpriteVertex& p : v) {
    c.minX = std::min(c.minX, p.x);
    c.minY = std::min(c.minY, p.y);
    c.maxX = std::max(c.maxX, p.x);
    c.maxY = std::max(c.maxY, p.y);
  }
  return c;
}

// Area and box are checked together because neither is enough alone: a fill from the wrong end has
// the right area, and the radial eighth has the same box as the radial quarter.
TEST(UiImageFill, CoversTheExpectedPartOfTheRect) {
  using Fill = UiImage::Fill;
  struct Case {
    const char* name;
    Fill fill;
    float amount;
    bool fromEnd;
    double area;  // of the 100 x 50 image at (10, 20)
    float minX, minY, maxX, maxY;
  };
  // A horizontal 0.25 keeps 25 of 100 units, so x runs 10 to 35 and the area is 25 * 50 = 1250.
  // Radial angles follow the rect's proportions: an eighth ends exactly at the corner, giving the
  // triangle (60,45), (60,70), (110,70) with area 625. A true 45 degree cut would stop at x = 85
  // and cover only half of that.
  const Case cases[] = {
      {"simple ignores amount", Fill::Simple, 0.2f, false, 5000, 10, 20, 110, 70},
      {"horizontal from left", Fill::Horizontal, 0.25f, false, 1250, 10, 20, 35, 70},
      {"horizontal from right", Fill::Horizontal, 0.25f, true, 1250, 85, 20, 110, 70},
      {"vertical from bottom", Fill::Vertical, 0.4f, false, 2000, 10, 20, 110, 40},
      {"vertical from top", Fill::Vertical, 0.4f, true, 2000, 10, 50, 110, 70},
      {"radial quarter is the top-right", Fill::Radial360, 0.25f, false, 1250, 60, 45, 110, 70},
      {"radial quarter reversed is the top-left", Fill::Radial360, 0.25f, true, 1250, 10, 45, 60,
       70},
      {"radial eighth", Fill::Radial360, 0.125f, false, 625, 60, 45, 110, 70},
      {"radial full", Fill::Radial360, 1, false, 5000, 10, 20, 110, 70},
      {"amount above one clamps", Fill::Horizontal, 3, false, 5000, 10, 20, 110, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiImage image{.x = 10, .y = 20, .width = 100, .height = 50};
    image.fill = c.fill;
    image.fillAmount = c.amount;
    image.fillFromEnd = c.fromEnd;
    // A fresh batcher for each case, since Measure would otherwise add in the earlier images.
    SpriteBatcher batcher;
    AppendUiImage(batcher, image, UvRect{});
    const Coverage got = Measure(batcher);
    // Looser than the edge checks because a small position error is multiplied by the side length,
    // up to 100 here.
    EXPECT_NEAR(got.area, c.area, 0.5);
    EXPECT_NEAR(got.minX, c.minX, 1e-3);
    EXPECT_NEAR(got.minY, c.minY, 1e-3);
    EXPECT_NEAR(got.maxX, c.maxX, 1e-3);
    EXPECT_NEAR(got.maxY, c.maxY, 1e-3);
  }
}

TEST(UiImageFill, EmptyFillAndInvisibleImagesAddNothing) {
  UiImage empty{.width = 10, .height = 10};
  empty.fill = UiImage::Fill::Radial360;
  empty.fillAmount = 0;
  // Fully transparent through its colour alone; a 10 x 10 image like this is otherwise drawn.
  UiImage clear{.width = 10, .height = 10, .color = {1, 1, 1, 0}};
  SpriteBatcher batcher;
  AppendUiImage(batcher, empty, UvRect{});
  AppendUiImage(batcher, clear, UvRect{});
  EXPECT_TRUE(batcher.Vertices().empty());
}

// At half fill the largest u must be 0.5. A quad that shrank but kept its whole texture range
// would still reach 1.
TEST(UiImageFill, HorizontalFillCropsTheTextureInsteadOfSquashingIt) {
  UiImage image{.width = 100, .height = 10};
  image.fill = UiImage::Fill::Horizontal;
  image.fillAmount = 0.5f;
  SpriteBatcher batcher;
  AppendUiImage(batcher, image, UvRect{});
  float maxU = 0;
  for (const SpriteVertex& v : batcher.Vertices()) maxU = std::max(maxU, v.u);
  EXPECT_FLOAT_EQ(maxU, 0.5f);
}

// The centre is (10, 5). A quarter turn swaps the half extents to 5 and 10, giving x 5 to 15 and y
// -5 to 15. A turn of -90 gives the same box, so this pins the pivot and not the direction.
TEST(UiImageFill, RotationTurnsAboutTheCentre) {
  UiImage image{.width = 20, .height = 10, .rotationDegrees = 90};
  SpriteBatcher batcher;
  AppendUiImage(batcher, image, UvRect{});
  const Coverage got = Measure(batcher);
  EXPECT_NEAR(got.minX, 5, 1e-3);
  EXPECT_NEAR(got.maxX, 15, 1e-3);
  EXPECT_NEAR(got.minY, -5, 1e-3);
  EXPECT_NEAR(got.maxY, 15, 1e-3);
}

// Going back to texture 1 opens a fourth batch instead of joining the first, which keeps the
// images in the order they were added.
TEST(SpriteBatcher, StartsABatchOnlyWhenTextureOrSpaceChanges) {
  SpriteBatcher batcher;
  const UiImage image{.width = 10, .height = 10};
  batcher.Use(1, SpriteSpace::Screen);
  AppendUiImage(batcher, image, UvRect{});
  AppendUiImage(batcher, image, UvRect{});
  batcher.Use(2, SpriteSpace::Screen);
  AppendUiImage(batcher, image, UvRect{});
  batcher.Use(2, SpriteSpace::World);
  AppendUiImage(batcher, image, UvRect{});
  batcher.Use(1, SpriteSpace::Screen);
  AppendUiImage(batcher, image, UvRect{});
  ASSERT_EQ(batcher.Batches().size(), 4u);
  // Two images of six vertices each; the next two batches add 6 each, so the last one starts at 12
  // + 6 + 6 = 24.
  EXPECT_EQ(batcher.Batches()[0].count, 12);
  EXPECT_EQ(batcher.Batches()[3].first, 24);
}

// The atlas is built once for the suite and shared, so tests here should only read from it.
class FontLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(std::string(LIPCHAIN_ASSET_DIR) + "/fonts/DejaVuSans.ttf", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    atlas_ = new FontAtlas();
    // A missing font file reads as an empty string and is caught here, not at the open.
    ASSERT_TRUE(atlas_->Build(bytes.str()));
  }
  static void TearDownTestSuite() { delete atlas_; }
  static std::vector<GlyphQuad> Layout(std::string_view text, float height, TextAlign align) {
    std::vector<GlyphQuad> quads;
    atlas_->Layout(text, height, align, quads);
    return quads;
  }
  static FontAtlas* atlas_;
};

FontAtlas* FontLayout::atlas_ = nullptr;

TEST_F(FontLayout, AlignmentPlacesTheLineAgainstTheAnchor) {
  const float width = atlas_->LineWidth("Hello", 32);
  // Keeps the three expected edges at least 20 apart, so the tolerance of 4 for side bearings
  // cannot let one alignment pass as another.
  ASSERT_GT(width, 40);
  struct Case {
    TextAlign align;
    float expectedLeftEdge;  // of the pen, ignoring glyph side bearings
  };
  for (const Case& c : {Case{TextAlign::Left, 0}, Case{TextAlign::Center, -width / 2},
                        Case{TextAlign::Right, -width}}) {
    const auto quads = Layout("Hello", 32, c.align);
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_NEAR(quads.front().x0, c.expectedLeftEdge, 4);
    EXPECT_NEAR(quads.back().x1, c.expectedLeftEdge + width, 4);
  }
}

TEST_F(FontLayout, ScalesWithSizeAndStacksLinesAroundTheCentre) {
  const auto small = Layout("H", 20, TextAlign::Left);
  const auto big = Layout("H", 40, TextAlign::Left);
  ASSERT_EQ(small.size(), 1u);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_NEAR((big[0].y1 - big[0].y0) / (small[0].y1 - small[0].y0), 2, 0.1);

  const auto lines = Layout("H\nH", 40, TextAlign::Left);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GT(lines[0].y0, 0);  // first line above the centre
  EXPECT_LT(lines[1].y1, 0);  // second below
}

// The first string gives a, replacement, b, replacement. Its literal is split because b is a hex
// digit and would be taken into the \xAD escape.
TEST_F(FontLayout, UnknownAndMalformedCharactersStillTakeASlot) {
  // U+4E2D is not baked; "\xC3" is a cut-off UTF-8 sequence. Both show the replacement glyph.
  EXPECT_EQ(Layout("a\xE4\xB8\xAD"
                   "b\xC3",
                   30, TextAlign::Left)
                .size(),
            4u);
  EXPECT_EQ(Layout("\xE2\x99\xA5", 30, TextAlign::Left).size(), 1u);  // the heart is baked
  // Spaces produce no quad, so a quad's index is not always its character's index.
  EXPECT_TRUE(Layout("   ", 30, TextAlign::Left).empty());
}

std::string ReadAsset(const std::string& name) {
  std::ifstream in(std::string(LIPCHAIN_ASSET_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Both faces share one bitmap with a solid block; a face that is not a font borrows the first
// good face instead of leaving its labels blank.
TEST(FontAtlasFaces, FacesShareOneBitmapAndABrokenFaceFallsBack) {
  const std::string regular = ReadAsset("fonts/DejaVuSans.ttf");
  const std::string bold = ReadAsset("fonts/DejaVuSans-Bold.ttf");
  FontAtlas both;
  ASSERT_TRUE(both.Build({regular, bold}));
  EXPECT_TRUE(both.HasFace(0));
  EXPECT_TRUE(both.HasFace(1));
  // Differing widths show that face 1 has its own glyphs and is not borrowing those of face 0.
  EXPECT_GT(both.LineWidth("Level 12", 40, 1), both.LineWidth("Level 12", 40, 0));

  // Scales the normalised coordinates to a texel. The 9 x 9 texels around it must all be solid, so
  // filtering that blends in neighbours still reads full coverage.
  const int x = static_cast<int>(both.SolidU() * static_cast<float>(both.Width()));
  const int y = static_cast<int>(both.SolidV() * static_cast<float>(both.Height()));
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const size_t at = static_cast<size_t>(y + dy) * static_cast<size_t>(both.Width()) +
                        static_cast<size_t>(x + dx);
      ASSERT_EQ(both.Coverage()[at], 255) << dx << "," << dy;
    }
  }

  // Garbage, and a real font cut off half way: neither is read (the baker would read past them).
  FontAtlas cut;
  // One good face is enough for Build to succeed; HasFace tells which faces were really read.
  ASSERT_TRUE(cut.Build({regular, std::string_view(bold).substr(0, bold.size() / 2)}));
  EXPECT_FALSE(cut.HasFace(1));
  FontAtlas broken;
  ASSERT_TRUE(broken.Build({regular, std::string_view("not a font at all")}));
  EXPECT_FALSE(broken.HasFace(1));
  std::vector<GlyphQuad> asRegular, asBroken;
  broken.Layout("Hi", 30, TextAlign::Left, asRegular, 0);
  broken.Layout("Hi", 30, TextAlign::Left, asBroken, 1);
  ASSERT_EQ(asBroken.size(), 2u);
  // The second glyph's right edge depends on the first one's advance as well as its own shape, so
  // equality covers both.
  EXPECT_EQ(asBroken[1].x1, asRegular[1].x1);

  FontAtlas none;
  EXPECT_FALSE(none.Build({std::string_view("xx"), std::string_view()}));
  EXPECT_FALSE(none.Valid());
}

TEST(Utf8, DecodesEachLengthAndReplacesBrokenSequences) {
  struct Case {
    const char* bytes;
    std::vector<uint32_t> codepoints;
  };
  // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. A cut-off sequence yields one U+FFFD for
  // all its bytes, while a stray FF uses up only itself and leaves the a after it intact.
  const Case cases[] = {
      {"Az", {'A', 'z'}},
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x99\xA5", {0x2665}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xE2\x99", {0xFFFD}},
      {"\xFF"
       "a",
       {0xFFFD, 'a'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<uint32_t> got;
    const std::string_view text(c.bytes);
    // NextCodepoint moves pos forward itself. It has to advance on broken bytes too, or this loop
    // would never end.
    size_t pos = 0;
    while (pos < text.size()) got.push_back(NextCodepoint(text, pos));
    EXPECT_EQ(got, c.codepoints);
  }
}

}  // namespace
}  // namespace lp::render
