// GL textures by sprite name, loaded from "<name>.png" on first use and kept for the session.
// A name that cannot be loaded gets a magenta checker and one log line, however often it is drawn.
// UI sprites and material textures are kept apart: every sprite shares one sampler state (see
// UploadSprite), while a material's texture repeats when its size allows.
#pragma once

#include <vector>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/render/gl.h"
#include "app/render/image_io.h"

namespace lp::render {

class TextureCache {
 public:
  void Init();  // needs a current GL context
  void Release();

  GLuint White() const { return white_; }  // for materials
  GLuint SpriteWhite() const { return spriteWhite_; }
  // The texture of a material; white for an empty name, the placeholder when missing.
  GLuint Get(const std::string& name);
  // The same for a UI image, uploaded as a sprite.
  GLuint GetSprite(const std::string& name);
  // Registers pixels made in code under a name, replacing any earlier texture of that name.
  void Put(const std::string& name, const Image& image);
  int LoadCount() const { return loads_; }

  // Uploads RGBA rows (top row first) so that v = 0 is the image's bottom, as mesh uvs expect.
  static GLuint Upload(const Image& image);
  // The same with the one sampler state all sprites (UI, text, particles, sky) share: a power of
  // two size (other sizes are resampled to the nearest), mipmaps, linear filtering, clamped
  // edges. A software rasteriser builds a pixel pipeline for each sampler state it meets, which
  // on a first launch costs tens of milliseconds apiece before the first frame shows.
  static GLuint UploadSprite(const Image& image);
  // Sets the sprite sampler state on the bound texture, before its levels are uploaded (a
  // driver sizes the storage by the filter it finds at the first level).
  static void UseSpriteSampling();
  // Level 0 and every smaller level down to 1x1; CPU work only, safe on any thread.
  static std::vector<std::vector<uint8_t>> MipChain(int channels, int width, int height,
                                                    std::vector<uint8_t> pixels);
  // Uploads the levels to the bound texture, whose filter is already set.
  static void UploadChain(GLenum format, int width, int height,
                          const std::vector<std::vector<uint8_t>>& levels);

 private:
  GLuint Load(const std::string& name, bool sprite);
  GLuint Find(const std::string& name, bool sprite);
  // White and the placeholders stand in for many names; they go only with the cache.
  bool IsShared(GLuint texture) const;
  // Uploads level 0 of the bound texture and, when asked, a mip chain built on the CPU.
  static void UploadLevels(GLenum format, int channels, int width, int height,
                           std::vector<uint8_t> pixels, bool mipmaps);

  std::unordered_map<std::string, GLuint> byName_;        // material textures
  std::unordered_map<std::string, GLuint> spriteByName_;  // UI images
  std::unordered_map<std::string, Image> made_;           // pixels made in code, by name
  std::unordered_set<std::string> missing_;               // names that could not be loaded
  GLuint white_ = 0;
  GLuint placeholder_ = 0;
  GLuint spriteWhite_ = 0;
  GLuint spritePlaceholder_ = 0;
  int loads_ = 0;
};

}  // namespace lp::render
