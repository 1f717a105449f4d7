// CPU geometry for everything flat: batching, image fills (bar and radial) and glyph quads.
#include "app/render/sprite_batch.h"

#include <algorithm>
#include <cmath>

namespace lp::render {
namespace {

// Clamping first matters: a channel above 1 would otherwise pass 255 and wrap in the cast. lround
// picks the nearest step, so 0.5 becomes 127.5 and then 128.
uint8_t ToByte(float channel) {
  return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Where a ray from the centre at `turns` (0 = 12 o'clock, clockwise) meets the edge of the
// square [-1, 1]^2.
glm::vec2 SquareEdgeAt(float turns) {
  const float angle = turns * 6.2831853f;
  const glm::vec2 dir{std::sin(angle), std::cos(angle)};
  // Dividing by the larger component pushes that component to exactly 1 or -1, which is the
  // square's edge. At 0.125 turns dir is about (0.707, 0.707) and lands on the corner (1, 1). A
  // unit vector's larger component is at least 0.707, so the division cannot hit zero.
  const float reach = std::max(std::fabs(dir.x), std::fabs(dir.y));
  return dir / reach;
}

// Maps a point of the unit square [0, 1]^2 of the image into pixels and texture space.
struct ImageFrame {
  glm::vec2 origin, axisX, axisY;  // bottom-left corner and the (rotated) sides
  UvRect uv;

  // Position and texture coordinate follow the same t, so a partial fill crops the picture instead
  // of squeezing it.
  SpriteVertex At(glm::vec2 t, const lp::Color& color) const {
    const glm::vec2 p = origin + axisX * t.x + axisY * t.y;
    const glm::vec2 texel{uv.u0 + (uv.u1 - uv.u0) * t.x, uv.v0 + (uv.v1 - uv.v0) * t.y};
    return MakeVertex({p.x, p.y, 0}, texel, color);
  }
};

// The image turns about its centre, counter-clockwise with y up. A 100 by 50 image at (0, 0)
// turned 90 degrees has its centre at (50, 25), axisX (0, 100), axisY (-50, 0) and therefore its
// origin at (75, -25).
ImageFrame FrameOf(const UiImage& image, const UvRect& uv) {
  const float angle = image.rotationDegrees * 0.017453293f;
  const glm::vec2 ux{std::cos(angle), std::sin(angle)};
  const glm::vec2 uy{-ux.y, ux.x};
  const glm::vec2 centre{image.x + image.width * 0.5f, image.y + image.height * 0.5f};
  const glm::vec2 axisX = ux * image.width;
  const glm::vec2 axisY = uy * image.height;
  return {centre - axisX * 0.5f - axisY * 0.5f, axisX, axisY, uv};
}

void AddRect(SpriteBatcher& batcher, const ImageFrame& f, glm::vec2 lo, glm::vec2 hi,
             const lp::Color& c) {
  const SpriteVertex a = f.At(lo, c);
  const SpriteVertex b = f.At({hi.x, lo.y}, c);
  const SpriteVertex d = f.At(hi, c);
  const SpriteVertex e = f.At({lo.x, hi.y}, c);
  batcher.AddTriangle(a, b, d);
  batcher.AddTriangle(a, d, e);
}

// A fan from the centre along the square's edge, through the corners it passes.
void AddRadial(SpriteBatcher& batcher, const ImageFrame& f, float amount, bool reverse,
               const lp::Color& c) {
  const auto toUnit = [](glm::vec2 p) { return p * 0.5f + glm::vec2(0.5f); };
  const auto edge = [&](float turns) {
    glm::vec2 p = SquareEdgeAt(turns);
    // Mirroring x makes the sweep run anticlockwise while it still starts at 12 o'clock.
    if (reverse) p.x = -p.x;
    return toUnit(p);
  };
  const SpriteVertex centre = f.At({0.5f, 0.5f}, c);
  glm::vec2 prev = edge(0);
  // The edge is straight between corners, so one triangle per stretch covers it exactly; skipping
  // a corner would cut it off. An amount of 0.5 stops at 0.125, 0.375 and 0.5, giving three
  // triangles, and a full circle takes five.
  for (float corner : {0.125f, 0.375f, 0.625f, 0.875f, 1.0f}) {
    const float to = std::min(corner, amount);
    const glm::vec2 next = edge(to);
    batcher.AddTriangle(centre, f.At(prev, c), f.At(next, c));  // sprites are drawn unculled
    prev = next;
    if (to >= amount) break;
  }
}

}  // namespace

SpriteVertex MakeVertex(const glm::vec3& p, const glm::vec2& uv, const lp::Color& color) {
  return {p.x,
          p.y,
          p.z,
          uv.x,
          uv.y,
          ToByte(color.r),
          ToByte(color.g),
          ToByte(color.b),
          ToByte(color.a)};
}

void SpriteBatcher::Clear() {
  vertices_.clear();
  batches_.clear();
}

// This only records the choice. A batch opens when a triangle arrives, so a Use with nothing drawn
// after it leaves no empty batch.
void SpriteBatcher::Use(uint32_t texture, SpriteSpace space) {
  texture_ = texture;
  space_ = space;
}

void SpriteBatcher::AddTriangle(const SpriteVertex& a, const SpriteVertex& b,
                                const SpriteVertex& c) {
  // Only the last batch is compared, which keeps triangles in the order they were added: textures
  // A, B, A make three batches, not two.
  if (batches_.empty() || batches_.back().texture != texture_ || batches_.back().space != space_) {
    batches_.push_back({texture_, space_, static_cast<int>(vertices_.size()), 0});
  }
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
  batches_.back().count += 3;
}

void SpriteBatcher::AddQuad(const glm::vec3 corners[4], const glm::vec2 uvs[4],
                            const lp::Color& color) {
  const SpriteVertex v0 = MakeVertex(corners[0], uvs[0], color);
  const SpriteVertex v1 = MakeVertex(corners[1], uvs[1], color);
  const SpriteVertex v2 = MakeVertex(corners[2], uvs[2], color);
  const SpriteVertex v3 = MakeVertex(corners[3], uvs[3], color);
  AddTriangle(v0, v1, v2);
  AddTriangle(v0, v2, v3);
}

// Triangles go to whatever texture and space the last Use chose, so the caller must call it first.
void AppendUiImage(SpriteBatcher& batcher, const UiImage& image, const UvRect& uv) {
  if (image.width <= 0 || image.height <= 0 || image.color.a <= 0) return;
  const float amount = std::clamp(image.fillAmount, 0.0f, 1.0f);
  const ImageFrame frame = FrameOf(image, uv);
  const lp::Color& c = image.color;
  using Fill = UiImage::Fill;
  // Simple ignores the fill amount and draws whole even at 0; the other fills would only yield
  // triangles without area.
  if (image.fill != Fill::Simple && amount <= 0) return;
  switch (image.fill) {
    case Fill::Simple:
      AddRect(batcher, frame, {0, 0}, {1, 1}, c);
      break;
    case Fill::Horizontal:
      // An amount of 0.25 on an unrotated image 200 wide covers its last 50 pixels here, and its
      // first 50 in the other branch.
      if (image.fillFromEnd) {
        AddRect(batcher, frame, {1 - amount, 0}, {1, 1}, c);
      } else {
        AddRect(batcher, frame, {0, 0}, {amount, 1}, c);
      }
      break;
    case Fill::Vertical:
      if (image.fillFromEnd) {
        AddRect(batcher, frame, {0, 1 - amount}, {1, 1}, c);
      } else {
        AddRect(batcher, frame, {0, 0}, {1, amount}, c);
      }
      break;
    case Fill::Radial360:
      // For a radial fill, fillFromEnd reverses the sweep rather than moving its start.
      AddRadial(batcher, frame, amount, image.fillFromEnd, c);
      break;
  }
}

void AppendGlyphs(SpriteBatcher& batcher, const std::vector<GlyphQuad>& glyphs,
                  const glm::vec3& origin, const glm::vec3& right, const glm::vec3& up,
                  const lp::Color& color) {
  for (const GlyphQuad& g : glyphs) {
    // right and up carry the scale as well as the direction, so they need not be unit length.
    // Corners and uvs must keep the same order, or the glyph comes out mirrored or twisted.
    const glm::vec3 corners[4] = {
        origin + right * g.x0 + up * g.y0, origin + right * g.x1 + up * g.y0,
        origin + right * g.x1 + up * g.y1, origin + right * g.x0 + up * g.y1};
    const glm::vec2 uvs[4] = {{g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}, {g.u0, g.v1}};
    batcher.AddQuad(corners, uvs, color);
  }
}

}  // namespace lp::render
