// The UI font faces (regular, bold) baked into one atlas, and the atlas on the GPU. Baking is CPU
// work without GL or logging, so a caller may run it on another thread while the window opens
// and hand the result to the renderer; otherwise the renderer bakes them the first time text
// needs them.
//   FontBake fonts = FontBake::Read();  fonts.Bake();   // any thread
//   UiFont font;  font.Load(std::move(fonts));          // GL thread; logs unreadable faces
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/render/font_atlas.h"
#include "app/render/gl.h"

namespace lp::render {

struct FontBake {
  static constexpr const char* kFaces[2] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"};
  std::vector<std::string> bytes;  // per face, until baked; empty when the file could not be read
  std::vector<bool> read;          // per face, once baked: whether its file could be read
  FontAtlas atlas;
  std::vector<std::vector<uint8_t>> levels;  // the atlas as RGBA mip levels, ready to upload
  bool built = false;
  bool baked = false;

  static FontBake Read();  // reads the faces through Resources (logs a missing file); any thread
  void Bake();  // safe on any thread: bakes the atlas, builds its levels, lets the files go
};

// The baked atlas and its texture. Without a texture (no face could be read) text is not drawn.
struct UiFont {
  FontAtlas atlas;
  GLuint texture = 0;

  // Bakes `fonts` if they are not yet, reports each face that cannot be read and uploads the
  // atlas. Needs a current GL context.
  void Load(FontBake fonts);
  void Release();  // with the context still current
};

}  // namespace lp::render
