// Sprite loading: the asset file, the PNG decode and the upload, each failing to a placeholder.
#include "app/render/texture_cache.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Loud enough to notice in a screenshot, regular enough not to be mistaken for art. `cell`
// texels a square: sprites are filtered, so theirs is drawn larger to stay crisp.
Image Checker(int cell) {
  const int size = cell * 4;
  Image image = Solid(size, 255);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &image.rgba[(static_cast<size_t>(y) * size + static_cast<size_t>(x)) * 4];
      const bool dark = ((x / cell) + (y / cell)) % 2 == 1;
      p[0] = dark ? 40 : 255;
      p[1] = 0;
      p[2] = dark ? 40 : 255;
    }
  }
  return image;
}

// The power of two nearest to n (in ratio, so the image is stretched or squeezed the least).
int NearestPowerOfTwo(int n) {
  int below = 1;
  while (below * 2 <= n) below *= 2;
  return static_cast<int64_t>(n) * n > static_cast<int64_t>(below) * below * 2 ? below * 2 : below;
}

// Bilinear resampling to another size; texel centres map onto texel centres.
Image Resampled(const Image& image, int width, int height) {
  Image out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  const auto source = [&](int x, int y, int c) {
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    return static_cast<float>(image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + c]);
  };
  const float sx = static_cast<float>(image.width) / static_cast<float>(width);
  const float sy = static_cast<float>(image.height) / static_cast<float>(height);
  for (int y = 0; y < height; ++y) {
    const float fy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
    const int y0 = static_cast<int>(std::floor(fy));
    const float ty = fy - static_cast<float>(y0);
    for (int x = 0; x < width; ++x) {
      const float fx = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
      const int x0 = static_cast<int>(std::floor(fx));
      const float tx = fx - static_cast<float>(x0);
      for (int c = 0; c < 4; ++c) {
        const float top = source(x0, y0, c) * (1 - tx) + source(x0 + 1, y0, c) * tx;
        const float bottom = source(x0, y0 + 1, c) * (1 - tx) + source(x0 + 1, y0 + 1, c) * tx;
        out.rgba[(static_cast<size_t>(y) * width + x) * 4 + c] =
            static_cast<uint8_t>(std::lround(top * (1 - ty) + bottom * ty));
      }
    }
  }
  return out;
}

// RGBA rows bottom row first, as GL counts them.
std::vector<uint8_t> FlippedRows(const Image& image) {
  const size_t rowBytes = static_cast<size_t>(image.width) * 4;
  std::vector<uint8_t> flipped(image.rgba.size());
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&flipped[static_cast<size_t>(y) * rowBytes],
                &image.rgba[static_cast<size_t>(image.height - 1 - y) * rowBytes], rowBytes);
  }
  return flipped;
}

}  // namespace

// Each level halves the one above by averaging 2x2 texels. Doing this on the CPU rather than
// with glGenerateMipmap keeps software rasterisers from compiling a blit pipeline at start-up,
// which cost a tenth of a second before the first frame.
std::vector<std::vector<uint8_t>> TextureCache::MipChain(int channels, int width, int height,
                                                         std::vector<uint8_t> pixels) {
  std::vector<std::vector<uint8_t>> levels;
  levels.push_back(std::move(pixels));
  while (width > 1 || height > 1) {
    const std::vector<uint8_t>& above = levels.back();
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<uint8_t> next(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
      const size_t row0 = static_cast<size_t>(std::min(2 * y, height - 1)) * width;
      const size_t row1 = static_cast<size_t>(std::min(2 * y + 1, height - 1)) * width;
      for (int x = 0; x < w; ++x) {
        const size_t x0 = static_cast<size_t>(std::min(2 * x, width - 1));
        const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, width - 1));
        for (int c = 0; c < channels; ++c) {
          const auto at = [&](size_t row, size_t col) {
            return static_cast<int>(above[(row + col) * channels + c]);
          };
          next[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<uint8_t>(
              (at(row0, x0) + at(row0, x1) + at(row1, x0) + at(row1, x1) + 2) / 4);
        }
      }
    }
    levels.push_back(std::move(next));
    width = w;
    height = h;
  }
  return levels;
}

// The caller sets the texture's filter first: a driver sizes the texture's storage by the filter
// when the first level arrives; with the filter set after the upload, Mesa allocated level 0
// alone, then the whole chain, and copied level 0 across (4 MiB twice for the font atlas).
void TextureCache::UploadChain(GLenum format, int width, int height,
                               const std::vector<std::vector<uint8_t>>& levels) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t level = 0; level < levels.size(); ++level) {
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(format), width,
                 height, 0, format, GL_UNSIGNED_BYTE, levels[level].data());
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
}

void TextureCache::UploadLevels(GLenum format, int channels, int width, int height,
                                std::vector<uint8_t> pixels, bool mipmaps) {
  if (mipmaps) {
    UploadChain(format, width, height, MipChain(channels, width, height, std::move(pixels)));
  } else {
    std::vector<std::vector<uint8_t>> levels;
    levels.push_back(std::move(pixels));
    UploadChain(format, width, height, levels);
  }
}

GLuint TextureCache::Upload(const Image& image) {
  std::vector<uint8_t> flipped = FlippedRows(image);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // ES 2 only repeats and mipmaps power-of-two textures; others are clamped and single-level.
  const bool pot = IsPowerOfTwo(image.width) && IsPowerOfTwo(image.height);
  const bool tiny = image.width <= 8 && image.height <= 8;
  const GLint wrap = pot ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  tiny ? GL_NEAREST : (pot ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tiny ? GL_NEAREST : GL_LINEAR);
  UploadLevels(GL_RGBA, 4, image.width, image.height, std::move(flipped), pot && !tiny);
  return texture;
}

void TextureCache::UseSpriteSampling() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

GLuint TextureCache::UploadSprite(const Image& image) {
  const int width = NearestPowerOfTwo(image.width), height = NearestPowerOfTwo(image.height);
  const bool resample = width != image.width || height != image.height;
  std::vector<uint8_t> flipped = FlippedRows(resample ? Resampled(image, width, height) : image);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  UseSpriteSampling();
  UploadLevels(GL_RGBA, 4, width, height, std::move(flipped), true);
  return texture;
}

void TextureCache::Init() {
  white_ = Upload(Solid(1, 255));
  placeholder_ = Upload(Checker(2));
  spriteWhite_ = UploadSprite(Solid(4, 255));
  spritePlaceholder_ = UploadSprite(Checker(8));
}

bool TextureCache::IsShared(GLuint texture) const {
  return texture == white_ || texture == placeholder_ || texture == spriteWhite_ ||
         texture == spritePlaceholder_;
}

void TextureCache::Release() {
  for (auto* names : {&byName_, &spriteByName_}) {
    for (auto& [name, texture] : *names) {
      if (!IsShared(texture)) glDeleteTextures(1, &texture);
    }
    names->clear();
  }
  made_.clear();
  missing_.clear();
  for (GLuint* texture : {&white_, &placeholder_, &spriteWhite_, &spritePlaceholder_}) {
    if (*texture != 0) glDeleteTextures(1, texture);
    *texture = 0;
  }
}

GLuint TextureCache::Find(const std::string& name, bool sprite) {
  if (name.empty()) return sprite ? spriteWhite_ : white_;
  auto& names = sprite ? spriteByName_ : byName_;
  auto it = names.find(name);
  if (it != names.end()) return it->second;
  const GLuint texture = Load(name, sprite);
  names.emplace(name, texture);
  return texture;
}

GLuint TextureCache::Get(const std::string& name) { return Find(name, false); }

GLuint TextureCache::GetSprite(const std::string& name) { return Find(name, true); }

void TextureCache::Put(const std::string& name, const Image& image) {
  for (auto* names : {&byName_, &spriteByName_}) {
    auto it = names->find(name);
    if (it == names->end()) continue;
    if (!IsShared(it->second)) glDeleteTextures(1, &it->second);
    names->erase(it);
  }
  made_[name] = image;
}

GLuint TextureCache::Load(const std::string& name, bool sprite) {
  if (auto it = made_.find(name); it != made_.end())
    return sprite ? UploadSprite(it->second) : Upload(it->second);
  const GLuint placeholder = sprite ? spritePlaceholder_ : placeholder_;
  if (missing_.count(name) != 0) return placeholder;  // reported when the other use met it
  ++loads_;
  missing_.insert(name);
  // Each failure below logs exactly one line: PathFor and LoadBytes log their own refusals.
  const std::optional<std::string> path = Resources::PathFor(name, ".png");
  if (!path) return placeholder;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) {
    Debug::LogError("sprite '" + name + "': no file " + *path + "; drawing a placeholder");
    return placeholder;
  }
  const std::optional<std::string> bytes = Resources::LoadBytes(name + ".png");
  if (!bytes) return placeholder;
  const std::optional<Image> image = LoadPng(*bytes);
  if (!image) {
    Debug::LogError("sprite '" + name + "': " + *path +
                    " is not a readable PNG; drawing a placeholder");
    return placeholder;
  }
  missing_.erase(name);
  return sprite ? UploadSprite(*image) : Upload(*image);
}

}  // namespace lp::render
