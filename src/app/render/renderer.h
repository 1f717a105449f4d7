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
#include "app/render/font_atlas.h"
#include "app/render/image_io.h"
#include "app/render/sprite_batch.h"

namespace lp::render {

struct RenderStats {
  int meshDraws = 0;
  int triangles = 0;      // mesh triangles
  int spriteBatches = 0;  // draw calls for UI, text and particles
  int spriteTriangles = 0;
  int meshUploads = 0;   // since Init
  int textureLoads = 0;  // since Init
  size_t cachedMeshes = 0;
  double cpuMilliseconds = 0;  // time spent inside Draw, without waiting for the GPU
};

// The UI font faces (regular, bold) baked into one atlas. Baking is CPU work without GL or
// logging, so a caller may run it on another thread while the window opens and hand the result
// to the renderer; otherwise the renderer bakes them the first time text needs them.
struct FontBake {
  static constexpr const char* kFaces[2] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"};
  std::vector<std::string> bytes;  // per face; empty when the file could not be read
  FontAtlas atlas;
  std::vector<std::vector<uint8_t>> levels;  // the atlas as RGBA mip levels, ready to upload
  bool built = false;
  bool baked = false;

  static FontBake Read();  // reads the faces through Resources (logs a missing file); any thread
  void Bake();             // safe on any thread: bakes the atlas and builds its levels
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Needs a current GL context. Compiles the shaders and loads the fonts; false when the shaders
  // fail (a missing font only logs, and its text is not drawn).
  bool Init();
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
