// Flat, textured, vertex-coloured triangles gathered on the CPU for one upload per frame:
// UI images and text, world text and particles. A new batch starts when the texture or space
// changes, so a screen of labels costs a handful of draw calls.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "app/render/draw_list.h"
#include "app/render/font_atlas.h"

namespace lp::render {

struct SpriteVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
};

enum class SpriteSpace { World, Screen };

struct SpriteBatch {
  uint32_t texture;  // a GL texture name
  SpriteSpace space;
  int first;  // first vertex
  int count;  // vertices, three per triangle
};

class SpriteBatcher {
 public:
  void Clear();
  void Use(uint32_t texture, SpriteSpace space);
  void AddTriangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c);
  // Corners counter-clockwise from the bottom-left; uvs likewise.
  void AddQuad(const glm::vec3 corners[4], const glm::vec2 uvs[4], const lp::Color& color);

  const std::vector<SpriteVertex>& Vertices() const { return vertices_; }
  const std::vector<SpriteBatch>& Batches() const { return batches_; }

 private:
  std::vector<SpriteVertex> vertices_;
  std::vector<SpriteBatch> batches_;
  uint32_t texture_ = 0;
  SpriteSpace space_ = SpriteSpace::Screen;
};

// The region of a texture an image shows.
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Appends the triangles of a UI image, honouring its fill and rotation.
void AppendUiImage(SpriteBatcher& batcher, const UiImage& image, const UvRect& uv);

// Appends laid-out glyphs. Each glyph corner p (pixels, y up) lands at
// origin + right * p.x + up * p.y.
void AppendGlyphs(SpriteBatcher& batcher, const std::vector<GlyphQuad>& glyphs,
                  const glm::vec3& origin, const glm::vec3& right, const glm::vec3& up,
                  const lp::Color& color);

SpriteVertex MakeVertex(const glm::vec3& p, const glm::vec2& uv, const lp::Color& color);

}  // namespace lp::render
