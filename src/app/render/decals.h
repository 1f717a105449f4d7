// Blob shadows: see-through discs on the ground under the characters, lit per vertex on the CPU
// as the lit shader would light them and drawn in one call with the sprite program. They lie
// under everything else that is see-through, so they are drawn right after the opaque world;
// sharing the sprites' program and state, the first frame (which shows shadows and no other
// see-through mesh) needs no pixel pipeline for blended lit meshes.
//   decals.Gather(draws, light, textures);
//   if (!decals.Empty()) { /* sprite program in use over decals.Vertices() */ decals.Draw(); }
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "app/render/draw_list.h"
#include "app/render/gl.h"
#include "app/render/mesh_look.h"
#include "app/render/sprite_batch.h"

namespace lp::render {

class TextureCache;

class DecalBatch {
 public:
  void Init();     // needs a current GL context
  void Release();  // with the context still current

  // Replaces the batch with these meshes' triangles, in world space. A mesh that is not fit to
  // draw is left out and reported once per revision.
  void Gather(const std::vector<const MeshDraw*>& draws, const FrameLight& light,
              TextureCache& textures);
  bool Empty() const { return indices_.empty(); }
  const std::vector<SpriteVertex>& Vertices() const { return vertices_; }
  size_t Triangles() const { return indices_.size() / 3; }
  // Draws the batch's triangles; the sprite program must be in use over Vertices().
  void Draw();

 private:
  std::vector<SpriteVertex> vertices_;
  std::vector<SpriteVertex> corners_;  // one decal's vertices
  std::vector<uint16_t> indices_;
  GLuint indexBuffer_ = 0;
  std::unordered_set<uint64_t> faulty_;  // mesh revisions already reported
};

}  // namespace lp::render
