// Draws a FrameDraw with OpenGL ES 2 into whatever framebuffer is bound: a window's or the
// headless context's. World first (opaque, then blended farthest first, then particles and world
// text), then the UI on top in pixels.
//   Renderer renderer;
//   if (renderer.Init()) renderer.Draw(frame, width, height);
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/render/draw_list.h"
#include "app/render/font_bake.h"
#include "app/render/image_io.h"
#include "app/render/sprite_batch.h"

namespace lp::render {

struct RenderStats {
  int meshDraws = 0;
  int triangles = 0;      // mesh triangles
  int spriteBatches = 0;  // draw calls for UI, text and particles
  int spriteTriangles = 0;
  int meshUploads = 0;    // since Init
  int textureLoads = 0;   // since Init
  int programBuilds = 0;  // since Init: GL programs compiled and linked
  int newDrawStates = 0;  // this frame: draw states first met (see Renderer::State)
  size_t cachedMeshes = 0;
  double cpuMilliseconds = 0;  // time spent inside Draw, without waiting for the GPU
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Needs a current GL context. Compiles and links the programs the start screen draws with (the
  // sprite and the plain-colour lit one); false when one fails (a missing font only logs, and
  // its text is not drawn).
  bool Init();
  // Compiles and links the rest (the textured lit program): a window calls it once its first
  // frame is up, so no frame in play waits for a compile; Draw builds it itself when a textured
  // mesh comes first. False when it fails (reported once; textured meshes are then not drawn).
  bool BuildRemainingPrograms();
  void Draw(const FrameDraw& frame, int widthPx, int heightPx);
  // Lays out the frame's particles, world text and UI as Draw does, without drawing, and returns
  // the vertices Draw would send (valid until the next call). For measuring that work alone.
  const std::vector<SpriteVertex>& GatherSprites(const FrameDraw& frame, int widthPx, int heightPx);
  // RGBA of the bound framebuffer, top row first.
  std::vector<uint8_t> ReadPixels(int widthPx, int heightPx) const;
  RenderStats LastStats() const;

  // Uses fonts baked elsewhere instead of baking them when text first needs them.
  void UseBakedFonts(FontBake fonts);
  // Registers pixels made in code as a sprite name.
  void PutTexture(const std::string& name, const Image& image);
  // Frees the GPU copy of a mesh now, e.g. just before the MeshData is destroyed.
  void ForgetMesh(const lp::MeshData* mesh);
  // Frames a mesh may go undrawn before its GPU copy is freed.
  void SetMeshIdleFrames(uint64_t frames);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lp::render
