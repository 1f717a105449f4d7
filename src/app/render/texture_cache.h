// GL textures by sprite name, loaded from "<name>.png" on first use and kept for the session.
// A name that cannot be loaded gets a magenta checker and one log line, however often it is drawn.
#pragma once

#include <vector>

#include <string>
#include <string_view>
#include <unordered_map>

#include "app/render/gl.h"
#include "app/render/image_io.h"

namespace lp::render {

class TextureCache {
 public:
  void Init();  // needs a current GL context
  void Release();

  GLuint White() const { return white_; }
  GLuint Placeholder() const { return placeholder_; }
  // The texture for a sprite name; white for an empty name, the placeholder when missing.
  GLuint Get(const std::string& name);
  // Registers pixels made in code under a name, replacing any earlier texture of that name.
  void Put(const std::string& name, const Image& image);
  int LoadCount() const { return loads_; }

  // Uploads RGBA rows (top row first) so that v = 0 is the image's bottom, as mesh uvs expect.
  static GLuint Upload(const Image& image);
  // Uploads level 0 of the bound texture and, when asked, a mip chain built on the CPU.
  static void UploadLevels(GLenum format, int channels, int width, int height,
                           std::vector<uint8_t> pixels, bool mipmaps);

 private:
  GLuint Load(const std::string& name);

  std::unordered_map<std::string, GLuint> byName_;
  GLuint white_ = 0;
  GLuint placeholder_ = 0;
  int loads_ = 0;
};

}  // namespace lp::render
