/*
 * Plays one level with the good bot and turns the recorded run into an RGBA picture of the road
 * seen from above, cut into strips that stack down the page. DrawLevelMap sizes the page from the
 * road's length, Projection turns world positions into pixels, and Canvas writes those pixels into
 * the image it owns. Nothing is layered or sorted: later paint covers earlier paint, so the order
 * is road, marks, things, finish, bot's way, legend. Canvas::Take hands the image out and must
 * come last.
 */
#include "app/level_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/level_play.h"

namespace lipchain {
namespace {

constexpr float kPixelsPerMetre = 8;
// One strip is 100 m at 8 pixels a metre, so 800 pixels, and the page is 824 wide with a margin on
// both sides.
constexpr float kStripMetres = 100;
constexpr int kStripHeight = 150;  // pixels: a road 12 m wide and room for the labels
constexpr int kMargin = 12;
constexpr int kLegendHeight = 64;

struct Rgb {
  uint8_t r, g, b;
};

// The kinds' colours, close to how the game draws them.
Rgb ColourOf(const std::string& kind) {
  // The keys are the kind strings that KindLetter and the legend's list also spell out, so a new
  // kind has to be added in all three places. A kind missing here is painted magenta, which stands
  // out on the map.
  static const std::map<std::string, Rgb> colours{
      {"Lips", {230, 60, 110}},  {"GoodWater", {60, 150, 240}}, {"BadWater", {120, 170, 40}},
      {"Gate", {240, 190, 40}},  {"Board", {150, 95, 50}},      {"Knife", {150, 160, 175}},
      {"Hand", {245, 170, 130}}, {"Pit", {40, 35, 45}}};
  auto it = colours.find(kind);
  return it == colours.end() ? Rgb{255, 0, 255} : it->second;
}

// A 3x5 pixel font for the labels: each glyph is five rows of three bits, top row first.
const std::array<uint8_t, 5>* Glyph(char c) {
  static const std::map<char, std::array<uint8_t, 5>> glyphs{
      {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}},
      {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
      {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}},
      {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
      {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}},
      {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
      {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}},
      {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
      {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}},
      {'1', {2, 6, 2, 2, 7}}, {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}},
      {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}}, {'6', {3, 4, 7, 5, 7}},
      {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
      {'-', {0, 0, 7, 0, 0}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
      {'+', {0, 2, 7, 2, 0}}, {'/', {1, 1, 2, 4, 4}}, {'(', {1, 2, 2, 2, 1}},
      {')', {4, 2, 2, 2, 4}}};
  // Small letters are looked up as capitals, since the table holds capitals alone. The pointer
  // returned stays valid because the table is static and const; null means the character has no
  // glyph.
  auto it = glyphs.find(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  return it == glyphs.end() ? nullptr : &it->second;
}

// A pixel buffer with a few drawing tools. Every tool ends in Dot, which drops what falls outside
// the image, so callers may draw over the edges without clipping first.
class Canvas {
 public:
  Canvas(int width, int height) : image_{width, height, {}} {
    // Four bytes a pixel, all 255: opaque white. Dot writes just the three colour bytes, so the
    // picture stays opaque even where paint is blended.
    image_.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
  }
  void Dot(int x, int y, Rgb c, float alpha = 1) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    uint8_t* p = &image_.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image_.width) +
                               static_cast<size_t>(x)) *
                              4];
    const auto mix = [alpha](uint8_t under, uint8_t over) {
      // Blends from the old value towards the new one. With 255 underneath, 150 on top and alpha
      // 0.85 this gives 255 - 89.25, rounded to 166. The subtraction is done in int, so a darker
      // colour on top doesn't wrap around.
      return static_cast<uint8_t>(std::lround(under + (over - under) * alpha));
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
  }
  void Fill(int x0, int y0, int x1, int y1, Rgb c, float alpha = 1) {
    // Both ends are included and may come in either order: 0 to 8 paints nine columns.
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
      for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Dot(x, y, c, alpha);
  }
  void Frame(int x0, int y0, int x1, int y1, Rgb c) {
    Fill(x0, y0, x1, y0, c);
    Fill(x0, y1, x1, y1, c);
    Fill(x0, y0, x0, y1, c);
    Fill(x1, y0, x1, y1, c);
  }
  void Line(float x0, float y0, float x1, float y1, Rgb c, int thick = 1) {
    // One step for each pixel of the longer axis leaves no gaps in the line. The minimum of 1
    // keeps a line whose ends coincide from dividing by zero; it is drawn as a single dot.
    const int steps =
        std::max(1, static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))));
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
      const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
      // An even thickness leans to the upper left: 2 covers x - 1 to x, while 3 covers x - 1 to x
      // + 1.
      Fill(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
    }
  }
  // Text in the 3x5 font, `scale` pixels a font pixel; returns the x after it.
  int Text(int x, int y, const std::string& text, Rgb c, int scale = 2) {
    for (char ch : text) {
      // Bit 4 is the left column, 2 the middle and 1 the right, so a row of 5 lights both sides. A
      // character without a glyph, such as a space, draws nothing but still moves x on.
      if (const std::array<uint8_t, 5>* g = Glyph(ch))
        for (int row = 0; row < 5; ++row)
          for (int col = 0; col < 3; ++col)
            if ((*g)[static_cast<size_t>(row)] & (4 >> col))
              Fill(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                   y + row * scale + scale - 1, c);
      // Three columns of glyph and one of gap.
      x += 4 * scale;
    }
    return x;
  }
  // Moves the pixels out while width and height stay, so Dot's bounds check no longer protects the
  // buffer. Draw nothing on the canvas after this.
  MapImage Take() { return std::move(image_); }

 private:
  MapImage image_;
};

const char* KindLetter(const std::string& kind) {
  if (kind == "Lips") return "L";
  if (kind == "GoodWater") return "W";
  if (kind == "BadWater") return "X";
  if (kind == "Gate") return "G";
  if (kind == "Board") return "B";
  if (kind == "Knife") return "K";
  if (kind == "Hand") return "H";
  if (kind == "Pit") return "P";
  return "?";
}

const char* FinaleText(const std::string& finale) {
  if (finale == "end0") return "END0: BOXES AND TOWER";
  if (finale == "end1") return "END1: GIRL AND CASE";
  if (finale == "end2") return "END2: GIRL AND COMPANION";
  return "NO FINALE";
}

// World (x, z) to the canvas: z runs right along a strip, strips stack downwards; the runner's
// right (+x) is down the page.
struct Projection {
  float roadMiddleX = 0;
  int strips = 1;
  int StripOf(float z) const {
    // The clamp keeps positions before the start on the first strip and those past the end on the
    // last, so the result is a strip that exists on the page.
    return std::clamp(static_cast<int>(z / kStripMetres), 0, strips - 1);
  }
  void Map(float x, float z, float& px, float& py) const { Map(x, z, StripOf(z), px, py); }
  // In a given strip, so a thing across a strip's end is drawn whole in one strip.
  void Map(float x, float z, int strip, float& px, float& py) const {
    // With roadMiddleX 0, the point x = 2, z = 130 falls in strip 1: px = 12 + 30 * 8 = 252 and py
    // = 12 + 150 + 75 + 16 = 253.
    px = kMargin + (z - static_cast<float>(strip) * kStripMetres) * kPixelsPerMetre;
    py = static_cast<float>(kMargin + strip * kStripHeight + kStripHeight / 2) +
         (x - roadMiddleX) * kPixelsPerMetre;
  }
};

}  // namespace

std::optional<MapImage> DrawLevelMap(int32_t level, const std::string& assetDir) {
  const LevelPlay play = PlayLevel(level, Player::Good, assetDir, true);
  if (play.road.size() < 2) return std::nullopt;
  // Leaves 10 m after the last road point. A road ending at z = 235 gives 245 m, so three strips
  // and a page 24 + 450 + 64 = 538 pixels high.
  const float length = play.road.back().z + 10;
  Projection proj;
  proj.strips = std::max(1, static_cast<int>(std::ceil(length / kStripMetres)));
  const int width = kMargin * 2 + static_cast<int>(kStripMetres * kPixelsPerMetre);
  const int height = kMargin * 2 + proj.strips * kStripHeight + kLegendHeight;
  Canvas canvas(width, height);
  canvas.Fill(0, 0, width - 1, height - 1, {250, 246, 240});

  // The road, as a band along its middle line.
  const Rgb road{236, 224, 212}, edge{240, 140, 115};
  for (const LevelPlay::Point& p : play.road) {
    float x0, y0, x1, y1;
    proj.Map(p.x - play.roadHalfWidth, p.z, x0, y0);
    proj.Map(p.x + play.roadHalfWidth, p.z, x1, y1);
    // Each road point paints a column nine pixels wide, a little over a metre, so the band is
    // unbroken as long as neighbouring points are no more than about a metre apart.
    canvas.Fill(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 8,
                static_cast<int>(y1), road);
    canvas.Fill(static_cast<int>(x0), static_cast<int>(y0) - 1, static_cast<int>(x0) + 8,
                static_cast<int>(y0), edge);
    canvas.Fill(static_cast<int>(x0), static_cast<int>(y1), static_cast<int>(x0) + 8,
                static_cast<int>(y1) + 1, edge);
  }
  // Metre marks every 10 m along the top of each strip.
  for (int m = 0; m <= static_cast<int>(length); m += 10) {
    float x, y;
    // Just the x is used; the mark's height comes from its strip. For m = 150, x is 12 + 50 * 8 =
    // 412.
    proj.Map(play.roadHalfWidth + 1, static_cast<float>(m), x, y);
    const int top = kMargin + (m / 100 % proj.strips) * kStripHeight + 2;
    canvas.Fill(static_cast<int>(x), top, static_cast<int>(x), top + 4, {150, 140, 130});
    if (m % 50 == 0)
      canvas.Text(static_cast<int>(x) + 2, top, std::to_string(m), {150, 140, 130}, 1);
  }

  for (const LevelPlay::Thing& t : play.things) {
    float x0, y0, x1, y1;
    // The strip is chosen once, from the centre, and used for both corners. A thing at z = 99
    // reaching 3 m each way spans px 780 to 828 on strip 0, and Dot cuts off what passes the page;
    // with a strip for each corner it would stretch back across the page.
    const int strip = proj.StripOf(t.z);
    proj.Map(t.x - t.halfWidth, t.z - t.halfDepth, strip, x0, y0);
    proj.Map(t.x + t.halfWidth, t.z + t.halfDepth, strip, x1, y1);
    const Rgb c = ColourOf(t.kind);
    const bool lip = t.kind == "Lips";
    const int ix0 = static_cast<int>(x0), iy0 = static_cast<int>(y0);
    // Keeps thin things visible: at least six pixels along the road for a lip and four for the
    // rest. A lip also has a fixed height of six pixels, whatever its width.
    const int ix1 = std::max(ix0 + (lip ? 5 : 3), static_cast<int>(x1));
    const int iy1 = lip ? iy0 + 5 : static_cast<int>(y1);
    canvas.Fill(ix0, iy0, ix1, iy1, c, lip ? 1.0f : 0.85f);
    canvas.Frame(ix0, iy0, ix1, iy1, {60, 50, 50});
    // Half of the ten-pixel text height is taken off to centre the letter on the box.
    if (!lip) canvas.Text(ix1 + 2, (iy0 + iy1) / 2 - 5, KindLetter(t.kind), {60, 50, 50});
  }

  // The finish and its finale.
  {
    float x0, y0, x1, y1;
    proj.Map(play.finish.x - play.roadHalfWidth, play.finish.z, x0, y0);
    proj.Map(play.finish.x + play.roadHalfWidth, play.finish.z, x1, y1);
    // Both corners share one z, so x0 equals x1 and the line gets its width from the + 5. The
    // colour flips every four rows, which makes the chequered look.
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
      canvas.Fill(static_cast<int>(x0), y, static_cast<int>(x0) + 5, y,
                  (y / 4) % 2 ? Rgb{30, 30, 30} : Rgb{255, 255, 255});
    canvas.Text(static_cast<int>(x0) + 10, static_cast<int>(y0) + 4, "FINISH", {30, 30, 30});
    canvas.Text(static_cast<int>(x0) + 10, static_cast<int>(y0) + 18, FinaleText(play.finale),
                {30, 30, 30}, 1);
  }

  // The good bot's way, and where it caught bad water.
  for (size_t i = 1; i < play.front.size(); ++i) {
    float x0, y0, x1, y1;
    proj.Map(play.front[i - 1].x, play.front[i - 1].z, x0, y0);
    proj.Map(play.front[i].x, play.front[i].z, x1, y1);
    // Where the way passes from one strip to the next, px leaps from the right edge to the left: z
    // = 99.5 maps to 808 and 100.5 to 16. Such a segment would cross the whole page, so jumps of
    // 100 pixels (12.5 m) or more are not drawn.
    if (std::abs(x1 - x0) < kStripMetres) canvas.Line(x0, y0, x1, y1, {200, 20, 30}, 2);
  }
  for (const LevelPlay::Point& p : play.infected) {
    float x, y;
    proj.Map(p.x, p.z, x, y);
    canvas.Line(x - 5, y - 5, x + 5, y + 5, {110, 0, 140}, 2);
    canvas.Line(x - 5, y + 5, x + 5, y - 5, {110, 0, 140}, 2);
  }

  // The legend.
  int x = kMargin;
  const int y = height - kLegendHeight + 6;
  char title[96];
  // snprintf cuts a long outcome to fit the buffer and still ends it with a zero.
  std::snprintf(title, sizeof title, "LEVEL %d  GOOD BOT: %s", level, play.Outcome().c_str());
  canvas.Text(x, y, title, {30, 30, 30});
  for (const char* kind :
       {"Lips", "GoodWater", "BadWater", "Gate", "Board", "Knife", "Hand", "Pit"}) {
    canvas.Fill(x, y + 20, x + 10, y + 30, ColourOf(kind));
    canvas.Frame(x, y + 20, x + 10, y + 30, {60, 50, 50});
    // Text returns where it stopped, so each entry starts 10 pixels after the one before, however
    // long its name; the bot's line sample follows from the same x.
    x = canvas.Text(x + 14, y + 22, std::string(KindLetter(kind)) + " " + kind, {60, 50, 50}, 1) +
        10;
  }
  canvas.Line(static_cast<float>(x), static_cast<float>(y + 25), static_cast<float>(x + 16),
              static_cast<float>(y + 25), {200, 20, 30}, 2);
  canvas.Text(x + 20, y + 22, "GOOD BOT'S FRONT LIP", {60, 50, 50}, 1);
  canvas.Text(kMargin, y + 40, "RUNNER'S RIGHT IS DOWN THE PAGE. 8 PX A METRE.", {120, 110, 100},
              1);
  return canvas.Take();
}

}  // namespace lipchain
