// Walks a TrueType file the way stb_truetype's baker will (table directory, metrics, the cmap
// subtable it picks, glyph offsets, outlines and component glyphs), reading only inside the
// bytes. Where stb_truetype's arithmetic matters (which cmap subtable it picks, its 32-bit
// offsets), it is mirrored so that the reads checked are the reads it makes.
#include "app/render/font_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace lp::render {
namespace {

// Compounds at depths 0 to 7 are read and one at depth 8 is refused, so a glyph that names itself
// as a component ends in a fault rather than endless recursion.
constexpr int kMaxCompoundDepth = 8;
// Depth alone does not bound the work: two components per level would already give 256 outlines at
// the eighth level.
constexpr int kMaxShapeVisits = 64;  // glyph outlines read for one glyph, components included

// Big-endian reads that never leave the bytes; a read outside marks the reader bad and gives 0.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : b_(bytes) {}
  uint64_t Size() const { return b_.size(); }
  // Written as a subtraction because `at + count` could wrap. The first test keeps `size - at`
  // from going below zero: with 100 bytes, at 98 and count 2 pass, while at 101 stops before the
  // subtraction.
  bool Has(uint64_t at, uint64_t count) const {
    return at <= b_.size() && count <= b_.size() - at;
  }
  uint32_t U8(uint64_t at) { return Has(at, 1) ? Byte(at) : Fail(); }
  uint32_t U16(uint64_t at) { return Has(at, 2) ? (Byte(at) << 8) | Byte(at + 1) : Fail(); }
  // The cast restores the sign, so the bytes FF FE read as -2.
  int32_t S16(uint64_t at) { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(uint64_t at) { return Has(at, 4) ? (U16(at) << 16) | U16(at + 2) : Fail(); }
  bool Ok() const { return ok_; }

 private:
  // Only read after Has(), so `at` is within the view and fits its size type.
  uint32_t Byte(uint64_t at) const { return static_cast<uint8_t>(b_[static_cast<size_t>(at)]); }
  // The bad mark is never cleared, so callers may make a run of reads and ask Ok() once at the
  // end; the zeros returned meanwhile must not be used as results.
  uint32_t Fail() {
    ok_ = false;
    return 0;
  }
  std::string_view b_;
  bool ok_ = true;
};

// Offset and length in the file as the directory gives them. Directory() has checked that the
// whole range lies inside the bytes, so later checks only compare against `length`.
struct Table {
  uint64_t at = 0;
  uint64_t length = 0;
  bool found = false;
};

// Bounds in font units, y up. Add() only widens, so a box must be seeded with a first point;
// starting from zeros would always take in the origin.
struct Box {
  float x0, y0, x1, y1;
  void Add(float x, float y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", value);
  return text;
}

// Checks one font, once. Run() goes from the directory to the metrics to the cmap and then to the
// glyphs, each step relying on fields the earlier ones filled and checked. Every step returns an
// empty string when content and otherwise the fault, and the first fault ends the run.
class Checker {
 public:
  Checker(std::string_view bytes, const FontCheckLimits& limits) : in_(bytes), limits_(limits) {}

  std::string Run(const std::vector<int>& codepoints) {
    // Below this size every offset into the file fits in 31 bits, so narrowing a table's start to
    // 32 bits in Cmap() loses nothing.
    if (in_.Size() >= (uint64_t{1} << 31)) return "larger than 2 GB";
    std::string fault = Directory();
    if (fault.empty()) fault = Metrics();
    if (fault.empty()) fault = Cmap();
    if (!fault.empty()) return fault;
    // Code points the font lacks bake glyph 0 in their place.
    fault = Glyph(0);
    for (size_t i = 0; fault.empty() && i < codepoints.size(); ++i) {
      // No value means that the lookup itself read outside the file; a code point the font merely
      // lacks gives glyph 0, which has already passed.
      const std::optional<uint32_t> glyph = GlyphFor(codepoints[i]);
      if (!glyph) return "cmap: the lookup of " + Hex(static_cast<uint32_t>(codepoints[i])) +
                         " leads outside the file";
      // Metrics() has only made sure of loca entries for numGlyphs_ glyphs, so a higher index must
      // not reach Glyph().
      if (*glyph >= numGlyphs_) {
        return "cmap maps " + Hex(static_cast<uint32_t>(codepoints[i])) + " to glyph " +
               std::to_string(*glyph) + ", past the last glyph";
      }
      fault = Glyph(*glyph);
    }
    return fault;
  }

 private:
  std::string Directory() {
    if (in_.Size() < 12) return "too short for a font";
    const uint32_t version = in_.U32(0);
    if (version == 0x4F54544Fu /* OTTO */) return "CFF outlines are not supported";
    if (version != 0x00010000u && version != 0x74727565u /* true */) return "not a TrueType file";
    const uint32_t tables = in_.U16(4);
    // A 12-byte header is followed by 16 bytes per table, so ten tables need 172 bytes. After this
    // check the record reads below cannot fail.
    if (!in_.Has(12, uint64_t{tables} * 16)) return "table directory cut off";
    // Pairs each tag with the member it fills, so one loop stores the tables and another finds the
    // ones left unfilled.
    const std::pair<const char*, Table*> wanted[] = {{"cmap", &cmap_}, {"head", &head_},
                                                     {"hhea", &hhea_}, {"hmtx", &hmtx_},
                                                     {"maxp", &maxp_}, {"loca", &loca_},
                                                     {"glyf", &glyf_}};
    for (uint32_t i = 0; i < tables; ++i) {
      const uint64_t record = 12 + uint64_t{i} * 16;
      const uint64_t at = in_.U32(record + 8), length = in_.U32(record + 12);
      // Applies to every record, including tables that are not wanted here.
      if (!in_.Has(at, length)) return "a table lies outside the file";
      for (const auto& [tag, table] : wanted) {
        // The first record with a tag is the one stb_truetype uses.
        if (table->found || !std::equal(tag, tag + 4, RecordTag(record).begin())) continue;
        *table = {at, length, true};
      }
    }
    for (const auto& [tag, table] : wanted) {
      if (!table->found) return std::string("no '") + tag + "' table";
    }
    return {};
  }

  std::string RecordTag(uint64_t record) {
    std::string tag(4, ' ');
    for (int i = 0; i < 4; ++i) tag[static_cast<size_t>(i)] = static_cast<char>(in_.U8(record + i));
    return tag;
  }

  // Each length test covers the highest field read from that table, such as the two bytes at
  // offset 34 of hhea.
  std::string Metrics() {
    if (head_.length < 54) return "head table too short";
    longOffsets_ = in_.U16(head_.at + 50);
    if (longOffsets_ > 1) return "head: unknown glyph offset format";
    if (maxp_.length < 6) return "maxp table too short";
    numGlyphs_ = in_.U16(maxp_.at + 4);
    if (numGlyphs_ == 0) return "maxp: no glyphs";
    if (hhea_.length < 36) return "hhea table too short";
    // The descent is normally negative: 1900 above and -500 below give a height of 2400 font
    // units.
    const int32_t height = in_.S16(hhea_.at + 4) - in_.S16(hhea_.at + 6);
    if (height <= 0) return "hhea: the ascent is not above the descent";
    // Pixels per font unit, by the same formula as stb_truetype's scale for a pixel height. A 64
    // px bake of a height of 2400 gives about 0.027, and the tolerance below becomes 150 units.
    scale_ = limits_.bakePixelHeight / static_cast<float>(height);
    tolerance_ = static_cast<float>(height) / 16;
    longMetrics_ = in_.U16(hhea_.at + 34);
    // Glyph() takes the record at longMetrics_ - 1 for later glyphs, which would wrap around at
    // zero.
    if (longMetrics_ == 0) return "hhea: no horizontal metrics";
    const uint64_t offsetSize = longOffsets_ != 0 ? 4 : 2;
    // There is one offset more than there are glyphs, since a glyph ends where the next begins:
    // 100 glyphs with short offsets need 202 bytes. This keeps the reads in GlyphRange() inside
    // the table.
    if (loca_.length < (uint64_t{numGlyphs_} + 1) * offsetSize) return "loca table too short";
    return {};
  }

  // The subtable stb_truetype settles on: the last Unicode one in the list.
  std::string Cmap() {
    if (cmap_.length < 4) return "cmap table too short";
    const uint32_t records = in_.U16(cmap_.at + 2);
    if (cmap_.length < 4 + uint64_t{records} * 8) return "cmap: encoding records cut off";
    const auto base = static_cast<uint32_t>(cmap_.at);
    indexMap_ = 0;
    for (uint32_t i = 0; i < records; ++i) {
      const uint64_t record = cmap_.at + 4 + uint64_t{i} * 8;
      const uint32_t platform = in_.U16(record), encoding = in_.U16(record + 2);
      // Platform 0 counts with any encoding; platform 3 only with 1 (16-bit Unicode) or 10 (full
      // Unicode). There is no break, so a later match replaces an earlier one.
      if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
        // The subtable's offset counts from the start of the cmap table and is not limited to it;
        // the format read below shows whether it begins inside the file.
        indexMap_ = base + in_.U32(record + 4);
      }
    }
    if (indexMap_ == 0) return "cmap: no Unicode subtable";
    format_ = in_.U16(indexMap_);
    if (!in_.Ok()) return "cmap: the subtable lies outside the file";
    // GlyphFor() treats whatever is not 0, 4 or 6 as 12 or 13, so other formats have to be turned
    // away here.
    if (format_ != 0 && format_ != 4 && format_ != 6 && format_ != 12 && format_ != 13) {
      return "cmap: subtable format " + std::to_string(format_) + " is not supported";
    }
    return {};
  }

  // stb_truetype's code point lookup, step for step, with every read checked.
  std::optional<uint32_t> GlyphFor(int codepoint) {
    Bytes& d = in_;
    const uint32_t map = indexMap_;
    uint32_t glyph = 0;
    if (format_ == 0) {
      // The stored length includes the 6-byte header: 262 bytes cover the code points 0 to 255. A
      // length below 6 gives a negative bound and matches none of them.
      const int32_t bytes = static_cast<int32_t>(d.U16(map + 2));
      if (codepoint < bytes - 6) glyph = d.U8(uint64_t{map} + 6 + static_cast<uint32_t>(codepoint));
    } else if (format_ == 6) {
      const uint32_t first = d.U16(map + 6), count = d.U16(map + 8);
      const auto cp = static_cast<uint32_t>(codepoint);
      // A plain array for one range: with first 32 and count 95, code point 65 is entry 33, read
      // at map + 76.
      if (cp >= first && cp < first + count) glyph = d.U16(uint64_t{map} + 10 + uint64_t{cp - first} * 2);
    } else if (format_ == 4) {
      if (codepoint > 0xffff) return 0;
      // The segment count and the search fields are stored doubled, as byte sizes, so they are
      // halved here and multiplied by 2 again at each read.
      const uint32_t segments = d.U16(map + 6) >> 1;
      uint32_t range = d.U16(map + 8) >> 1;
      uint32_t selector = d.U16(map + 10);
      const uint32_t shift = d.U16(map + 12) >> 1;
      // Four arrays of `segments` 16-bit values follow: ends, then two bytes of padding, starts,
      // deltas and range offsets. That is where the 14, the extra 2 and the factors 2, 4 and 6 in
      // the reads below come from.
      const uint32_t endCount = map + 14;
      uint32_t search = endCount;
      if (static_cast<uint32_t>(codepoint) >= d.U16(search + shift * 2)) search += shift * 2;
      search -= 2;
      // Looks for the first segment whose end is not below the code point. With ends 0x40, 0x7E,
      // 0xFF, 0xFFFF (range 4, selector 2, shift 0), 0x41 is compared with 0x7E and stays, then
      // with 0x40 and moves on, giving item 1. The 16-bit selector bounds the rounds whatever the
      // file says.
      while (selector != 0) {
        range = (range >> 1) & 0xffff;
        if (static_cast<uint32_t>(codepoint) > d.U16(search + range * 2)) search += range * 2;
        --selector;
      }
      search += 2;
      const uint32_t item = ((search - endCount) >> 1) & 0xffff;
      const uint32_t start = d.U16(map + 14 + segments * 2 + 2 + 2 * item);
      const uint32_t last = d.U16(endCount + 2 * item);
      const auto cp = static_cast<uint32_t>(codepoint);
      // The search only looked at segment ends, so a code point in the gap before the segment's
      // start is sorted out here and keeps glyph 0.
      if (cp >= start && cp <= last) {
        const uint32_t offset = d.U16(map + 14 + segments * 6 + 2 + 2 * item);
        if (offset == 0) {
          // The sum is taken modulo 65536, which lets a negative delta work on unsigned values:
          // code point 65 with delta -29 is glyph 36.
          glyph = (cp + static_cast<uint32_t>(d.S16(map + 14 + segments * 4 + 2 + 2 * item))) &
                  0xffff;
        } else {
          // The offset counts from the position of its own entry in the range offset array, hence
          // that entry's address in the sum. No delta is added on this path.
          glyph = d.U16(offset + (cp - start) * 2 + map + 14 + segments * 6 + 2 + 2 * item);
        }
      }
    } else {  // 12 and 13
      const uint32_t groups = d.U32(map + 12);
      // 64-bit bounds hold any 32-bit group count. The Ok() test in the loop ends the search at
      // the first read outside the file.
      int64_t low = 0, high = groups;
      const auto cp = static_cast<uint32_t>(codepoint);
      while (low < high && d.Ok()) {
        const int64_t mid = low + ((high - low) >> 1);
        const uint64_t group = uint64_t{map} + 16 + static_cast<uint64_t>(mid) * 12;
        const uint32_t first = d.U32(group), last = d.U32(group + 4);
        if (cp < first) {
          high = mid;
        } else if (cp > last) {
          low = mid + 1;
        } else {
          const uint32_t startGlyph = d.U32(group + 8);
          // Format 12 numbers a group's glyphs in sequence: a group 65 to 90 starting at glyph 36
          // maps 67 to 38. Format 13 gives the whole group one glyph.
          glyph = format_ == 12 ? startGlyph + cp - first : startGlyph;
          break;
        }
      }
    }
    // Judges all the reads above at once; after a failed one the glyph may rest on made-up zeros,
    // so it is dropped.
    if (!d.Ok()) return std::nullopt;
    return glyph;
  }

  // A glyph as the baker uses it: advance, box, outline, and the box's size once scaled.
  std::string Glyph(uint32_t glyph) {
    const std::string name = "glyph " + std::to_string(glyph);
    // The first longMetrics_ glyphs have an advance and a bearing, 4 bytes together; later ones
    // share the last advance and store only a bearing. With 100 long records, glyph 105 has its
    // advance at 396 and its bearing at 410.
    const bool hasLong = glyph < longMetrics_;
    const uint64_t advanceAt = 4 * uint64_t{hasLong ? glyph : longMetrics_ - 1};
    const uint64_t bearingAt =
        hasLong ? advanceAt + 2 : 4 * uint64_t{longMetrics_} + 2 * uint64_t{glyph - longMetrics_};
    if (advanceAt + 2 > hmtx_.length || bearingAt + 2 > hmtx_.length) {
      return name + ": its metrics lie outside the hmtx table";
    }
    int visits = 0;
    // Stays unset when the glyph draws no points, and then there is nothing to compare with the
    // box.
    std::optional<Box> extent;
    std::string fault = Outline(glyph, 0, visits, extent);
    if (!fault.empty()) return fault;
    uint64_t at = 0, end = 0;
    // Outline() has already reported a bad range, so what leaves here is a glyph without data,
    // such as a space. Any other has at least its 10-byte header, which holds the box read next.
    if (!GlyphRange(glyph, at, end) || at == end) return {};
    const Box box{static_cast<float>(in_.S16(at + 2)), static_cast<float>(in_.S16(at + 4)),
                  static_cast<float>(in_.S16(at + 6)), static_cast<float>(in_.S16(at + 8))};
    if (box.x0 > box.x1 || box.y0 > box.y1) return name + ": its box is inside out";
    const auto limit = static_cast<float>(limits_.maxGlyphPixels);
    // Caps the size in baked pixels: a box 2000 units wide at 64 px for 2400 units comes to about
    // 53.
    if ((box.x1 - box.x0) * scale_ > limit || (box.y1 - box.y0) * scale_ > limit) {
      return name + ": too large to bake";
    }
    // stb_truetype sizes the bitmap from the box but draws the outline, so the two have to agree.
    // The extent includes off-curve control points, which can lie beyond the curve itself, hence
    // some slack.
    if (extent && (extent->x0 < box.x0 - tolerance_ || extent->y0 < box.y0 - tolerance_ ||
                   extent->x1 > box.x1 + tolerance_ || extent->y1 > box.y1 + tolerance_)) {
      return name + ": its outline leaves its box";
    }
    return {};
  }

  // Where the glyph's data lies in the file; false when loca points outside the glyph table.
  bool GlyphRange(uint32_t glyph, uint64_t& at, uint64_t& end) {
    // Short offsets are stored halved, so a stored 100 means byte 200 of the glyph table.
    const uint64_t a = longOffsets_ != 0 ? in_.U32(loca_.at + uint64_t{glyph} * 4)
                                         : uint64_t{in_.U16(loca_.at + uint64_t{glyph} * 2)} * 2;
    const uint64_t b = longOffsets_ != 0
                           ? in_.U32(loca_.at + uint64_t{glyph} * 4 + 4)
                           : uint64_t{in_.U16(loca_.at + uint64_t{glyph} * 2 + 2)} * 2;
    at = glyf_.at + a;
    end = glyf_.at + b;
    // Equal offsets are valid and mean a glyph without data. With `b` inside the table, `end` is
    // inside the file, so callers need only compare with `end`.
    return in_.Ok() && a <= b && b <= glyf_.length;
  }

  // One glyph's outline data; `extent` grows to cover the points it draws.
  std::string Outline(uint32_t glyph, int depth, int& visits, std::optional<Box>& extent) {
    const std::string name = "glyph " + std::to_string(glyph);
    // The count is shared by the whole component tree of one glyph and includes empty components.
    if (++visits > kMaxShapeVisits) return name + ": too many component glyphs";
    if (glyph >= numGlyphs_) return {};  // stb_truetype draws nothing for it
    uint64_t at = 0, end = 0;
    if (!GlyphRange(glyph, at, end)) return name + ": its data lies outside the glyph table";
    if (at == end) return {};
    if (end - at < 10) return name + ": header cut off";
    // The sign picks the kind of data: positive is a contour count, negative marks a compound, and
    // zero draws nothing.
    const int32_t contours = in_.S16(at);
    if (contours > 0) return Simple(name, at, end, contours, extent);
    if (contours < 0) return Compound(name, at, end, depth, visits, extent);
    return {};
  }

  // The data comes in a fixed order without offsets: contour ends, instructions, flags, all x, all
  // y. `p` therefore has to pass each part in turn to find the next.
  std::string Simple(const std::string& name, uint64_t at, uint64_t end, int32_t contours,
                     std::optional<Box>& extent) {
    const uint64_t endPoints = at + 10;
    const uint64_t instructions = endPoints + uint64_t(contours) * 2;
    if (instructions + 2 > end) return name + ": contour list cut off";
    std::vector<uint32_t> contourEnds(static_cast<size_t>(contours));
    for (int32_t i = 0; i < contours; ++i) {
      contourEnds[static_cast<size_t>(i)] = in_.U16(endPoints + uint64_t(i) * 2);
      // Strictly rising ends give every contour at least one point and make the last end the
      // highest, so the point count taken from it covers every contour index.
      if (i > 0 && contourEnds[static_cast<size_t>(i)] <= contourEnds[static_cast<size_t>(i) - 1]) {
        return name + ": contour ends out of order";
      }
    }
    const uint32_t points = contourEnds.back() + 1;
    // The instruction length may carry `p` past the end. There is at least one point, so the first
    // flag read catches that.
    uint64_t p = instructions + 2 + in_.U16(instructions);
    std::vector<uint8_t> flags(points);
    uint32_t repeat = 0;
    uint8_t flag = 0;
    for (uint32_t i = 0; i < points; ++i) {
      if (repeat == 0) {
        if (p >= end) return name + ": point flags cut off";
        flag = static_cast<uint8_t>(in_.U8(p++));
        // Bit 8 means a count byte follows: a count of 3 makes this flag serve four points, this
        // one and the next three.
        if ((flag & 8) != 0) {
          if (p >= end) return name + ": point flags cut off";
          repeat = in_.U8(p++);
        }
      } else {
        --repeat;
      }
      flags[i] = flag;
    }
    std::vector<int16_t> xs(points), ys(points);
    // Coordinates are deltas, one or two bytes each, x for every point and then y.
    const auto readAxis = [&](std::vector<int16_t>& out, uint8_t shortBit, uint8_t sameBit) {
      int32_t value = 0;
      for (uint32_t i = 0; i < points; ++i) {
        const uint8_t f = flags[i];
        // A short delta is one unsigned byte with its sign in the other bit: set adds, clear
        // subtracts. Without the short bit, the other bit set means that the coordinate repeats
        // and takes no bytes; clear means a signed 16-bit delta.
        if ((f & shortBit) != 0) {
          if (p + 1 > end) return false;
          const auto delta = static_cast<int32_t>(in_.U8(p++));
          value += (f & sameBit) != 0 ? delta : -delta;
        } else if ((f & sameBit) == 0) {
          if (p + 2 > end) return false;
          value += in_.S16(p);
          p += 2;
        }
        // Wraps to the 16 bits a vertex holds, so 32767 plus 1 becomes -32768 and the extent sees
        // the wrapped position.
        value = static_cast<int16_t>(value);
        out[i] = static_cast<int16_t>(value);
      }
      return true;
    };
    // Both calls advance the same `p`, so x must be read before y.
    if (!readAxis(xs, 2, 16) || !readAxis(ys, 4, 32)) return name + ": coordinates cut off";
    uint32_t first = 0;
    for (uint32_t last : contourEnds) {
      // stb_truetype looks one point ahead of a contour that starts off the curve.
      if ((flags[first] & 1) == 0 && last == first) {
        return name + ": a contour of one control point";
      }
      first = last + 1;
    }
    // Takes in off-curve points too, as a curve never leaves the hull of its control points.
    for (uint32_t i = 0; i < points; ++i) {
      const auto x = static_cast<float>(xs[i]), y = static_cast<float>(ys[i]);
      if (!extent) extent = Box{x, y, x, y};
      extent->Add(x, y);
    }
    return {};
  }

  // Walks the component records, each 4 bytes of flags and glyph index, then the offsets, then an
  // optional scale. A record takes at least 6 bytes, so the walk ends at `end` even if every
  // record announces another.
  std::string Compound(const std::string& name, uint64_t at, uint64_t end, int depth,
                       int& visits, std::optional<Box>& extent) {
    if (depth >= kMaxCompoundDepth) return name + ": component glyphs nested too deep";
    uint64_t p = at + 10;
    for (bool more = true; more;) {
      if (p + 4 > end) return name + ": component cut off";
      const uint32_t flags = in_.U16(p);
      const uint32_t component = in_.U16(p + 2);
      p += 4;
      // stb_truetype stops on components placed by matching points.
      if ((flags & 2) == 0) return name + ": a component placed by points";
      // Starts as the identity: m[0] to m[3] are the 2x2 part, m[4] and m[5] the offset. A
      // component without a scale changes only the offset.
      float m[6] = {1, 0, 0, 1, 0, 0};
      const uint64_t argBytes = (flags & 1) != 0 ? 4 : 2;
      // One scale for both axes, one for each, or a full 2x2 matrix. The flags are tested in the
      // same order as in the reads below, so the bytes checked are the bytes read.
      const uint64_t scaleBytes =
          (flags & 8) != 0 ? 2 : ((flags & 0x40) != 0 ? 4 : ((flags & 0x80) != 0 ? 8 : 0));
      if (p + argBytes + scaleBytes > end) return name + ": component cut off";
      if ((flags & 1) != 0) {
        m[4] = static_cast<float>(in_.S16(p));
        m[5] = static_cast<float>(in_.S16(p + 2));
      } else {
        m[4] = static_cast<int8_t>(in_.U8(p));
        m[5] = static_cast<int8_t>(in_.U8(p + 1));
      }
      p += argBytes;
      // Signed fixed point with 14 fraction bits: 0x4000 is 1.0 and 0x6000 is 1.5.
      const auto f2dot14 = [&](uint64_t q) { return static_cast<float>(in_.S16(q)) / 16384.0f; };
      if ((flags & 8) != 0) {
        m[0] = m[3] = f2dot14(p);
      } else if ((flags & 0x40) != 0) {
        m[0] = f2dot14(p);
        m[3] = f2dot14(p + 2);
      } else if ((flags & 0x80) != 0) {
        for (int i = 0; i < 4; ++i) m[i] = f2dot14(p + 2 * static_cast<uint64_t>(i));
      }
      p += scaleBytes;
      // Kept apart from `extent` because the component's points are in its own coordinates until
      // the transform below is applied.
      std::optional<Box> part;
      std::string fault = Outline(component, depth + 1, visits, part);
      if (!fault.empty()) return fault;
      if (part) {
        // Where stb_truetype moves the component's points: its box's corners bound them all.
        const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
        const float sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
        for (const auto& [x, y] : {std::pair{part->x0, part->y0}, std::pair{part->x1, part->y0},
                                   std::pair{part->x0, part->y1}, std::pair{part->x1, part->y1}}) {
          // The matrix's own length multiplies the whole sum, offset included, as in stb_truetype:
          // with a scale of 0.5, x = 1000 and an offset of 100 land at 0.5 * (500 + 100) = 300.
          const float tx = sx * (m[0] * x + m[2] * y + m[4]);
          const float ty = sy * (m[1] * x + m[3] * y + m[5]);
          // Vertices are 16-bit, so a corner beyond this could not be stored as it is.
          if (std::abs(tx) > 32767 || std::abs(ty) > 32767) {
            return name + ": a component lies outside the coordinate range";
          }
          if (!extent) extent = Box{tx, ty, tx, ty};
          extent->Add(tx, ty);
        }
      }
      more = (flags & 0x20) != 0;
    }
    return {};
  }

  Bytes in_;
  FontCheckLimits limits_;
  Table cmap_, head_, hhea_, hmtx_, maxp_, loca_, glyf_;
  uint32_t longOffsets_ = 0;
  uint32_t numGlyphs_ = 0;
  uint32_t longMetrics_ = 0;
  // Counted from the start of the file, not of the cmap table; 0 stands for none found.
  uint32_t indexMap_ = 0;
  uint32_t format_ = 0;
  float scale_ = 1;
  // In font units, like the boxes it is compared with, not in pixels.
  float tolerance_ = 0;
};

}  // namespace

// Returns an empty string when the font passes, otherwise the first fault found. Each call has its
// own Checker, so a failed read in one font does not mark the next. Glyph 0 is checked even when
// `codepoints` is empty.
std::string CheckFontForBaking(std::string_view bytes, const std::vector<int>& codepoints,
                               const FontCheckLimits& limits) {
  return Checker(bytes, limits).Run(codepoints);
}

}  // namespace lp::render
