// Sprite loading: the asset file, the PNG decode and the upload, each failing to a placeholder.
#include "app/render/texture_cache.h"
#include <algorithm>

#include <cstring>
#include <filesystem>

#include "platform/log.h"
#include "platform/resources.h"

namespace lp::render {
namespace {

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

Image Solid(int size, uint8_t value) {
  Image image{size, size, std::vector<uint8_t>(static_cast<size_t>(size * size) * 4, value)};
  return image;
}

// Loud enough to notice in a screenshot, regular enough not to be mistaken for art.
Image Checker() {
  Image image = Solid(8, 255);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = &image.rgba[static_cast<size_t>((y * 8 + x) * 4)];
      const bool dark = ((x / 2) + (y / 2)) % 2 == 1;
      p[0] = dark ? 40 : 255;
      p[1] = dark ? 0 : 0;
      p[2] = dark ? 40 : 255;
    }
  }
  return image;
}

}  // namespace

// Each level halves the one above by averaging 2x2 texels. Doing this on the CPU rather than
// with glGenerateMipmap keeps software rasterisers from compiling a blit pipeline at start-up,
// which cost a tenth of a second before the first frame.
void TextureCache::UploadLevels(GLenum format, int channels, int width, int height,
                                std::vector<uint8_t> pixels, bool mipmaps) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
               GL_UNSIGNED_BYTE, pixels.data());
  for (int level = 1; mipmaps && (width > 1 || height > 1); ++level) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<uint8_t> next(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < channels; ++c) {
          const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
          const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
          auto at = [&](int px, int py) {
            return static_cast<int>(pixels[(static_cast<size_t>(py) * width + px) * channels + c]);
          };
          next[(static_cast<size_t>(y) * w + x) * channels + c] =
              static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
        }
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), w, h, 0, format,
                 GL_UNSIGNED_BYTE, next.data());
    pixels = std::move(next);
    width = w;
    height = h;
  }
}

GLuint TextureCache::Upload(const Image& image) {
  const size_t rowBytes = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> flipped(image.rgba.size());
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&flipped[static_cast<size_t>(y) * rowBytes],
                &image.rgba[static_cast<size_t>(image.height - 1 - y) * rowBytes], rowBytes);
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // ES 2 only repeats and mipmaps power-of-two textures; others are clamped and single-level.
  const bool pot = IsPowerOfTwo(image.width) && IsPowerOfTwo(image.height);
  const bool tiny = image.width <= 8 && image.height <= 8;
  UploadLevels(GL_RGBA, 4, image.width, image.height, std::move(flipped), pot && !tiny);
  const GLint wrap = pot ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  tiny ? GL_NEAREST : (pot ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tiny ? GL_NEAREST : GL_LINEAR);
  return texture;
}

void TextureCache::Init() {
  white_ = Upload(Solid(1, 255));
  placeholder_ = Upload(Checker());
}

void TextureCache::Release() {
  for (auto& [name, texture] : byName_) {
    if (texture != placeholder_ && texture != white_) glDeleteTextures(1, &texture);
  }
  byName_.clear();
  if (white_ != 0) glDeleteTextures(1, &white_);
  if (placeholder_ != 0) glDeleteTextures(1, &placeholder_);
  white_ = placeholder_ = 0;
}

GLuint TextureCache::Get(const std::string& name) {
  if (name.empty()) return white_;
  auto it = byName_.find(name);
  if (it != byName_.end()) return it->second;
  const GLuint texture = Load(name);
  byName_.emplace(name, texture);
  return texture;
}

void TextureCache::Put(const std::string& name, const Image& image) {
  auto it = byName_.find(name);
  if (it != byName_.end() && it->second != placeholder_ && it->second != white_) {
    glDeleteTextures(1, &it->second);
  }
  byName_[name] = Upload(image);
}

GLuint TextureCache::Load(const std::string& name) {
  ++loads_;
  // Each failure below logs exactly one line: PathFor and LoadBytes log their own refusals.
  const std::optional<std::string> path = Resources::PathFor(name, ".png");
  if (!path) return placeholder_;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) {
    Debug::LogError("sprite '" + name + "': no file " + *path + "; drawing a placeholder");
    return placeholder_;
  }
  const std::optional<std::string> bytes = Resources::LoadBytes(name + ".png");
  if (!bytes) return placeholder_;
  const std::optional<Image> image = LoadPng(*bytes);
  if (!image) {
    Debug::LogError("sprite '" + name + "': " + *path +
                    " is not a readable PNG; drawing a placeholder");
    return placeholder_;
  }
  return Upload(*image);
}

}  // namespace lp::render
