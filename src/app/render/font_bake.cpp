// Font baking off the GL thread, and the atlas upload on it.
#include "app/render/font_bake.h"

#include <algorithm>

#include "app/render/texture_cache.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace lp::render {
namespace {

// White with the coverage as alpha, each mip level averaged from the coverage alone (the
// colour channels stay white). Stored as RGBA like every other sprite, although two channels
// would do: a software rasteriser builds a pixel pipeline for each texture format it meets, and
// on a first launch each one costs tens of milliseconds before the first frame.
std::vector<std::vector<uint8_t>> CoverageLevels(FontAtlas& atlas) {
  std::vector<std::vector<uint8_t>> levels =
      TextureCache::MipChain(1, atlas.Width(), atlas.Height(), atlas.TakeCoverage());
  for (std::vector<uint8_t>& level : levels) {
    std::vector<uint8_t> rgba(level.size() * 4, 255);
    for (size_t i = 0; i < level.size(); ++i) rgba[i * 4 + 3] = level[i];
    level = std::move(rgba);
  }
  return levels;
}

// Each level is freed as soon as the driver has its copy: the whole chain on both sides at once
// was the largest single item of the start screen's peak memory.
GLuint UploadCoverage(const FontAtlas& atlas, std::vector<std::vector<uint8_t>> levels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int width = atlas.Width(), height = atlas.Height();
  for (size_t level = 0; level < levels.size(); ++level) {
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA, width, height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, levels[level].data());
    std::vector<uint8_t>().swap(levels[level]);
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
  TextureCache::UseSpriteSampling();
  return texture;
}

}  // namespace

FontBake FontBake::Read() {
  FontBake fonts;
  for (const char* path : kFaces) fonts.bytes.push_back(Resources::LoadBytes(path).value_or(""));
  return fonts;
}

void FontBake::Bake() {
  built = atlas.Build(std::vector<std::string_view>(bytes.begin(), bytes.end()));
  if (built) levels = CoverageLevels(atlas);
  baked = true;
}

void UiFont::Load(FontBake fonts) {
  Release();
  if (!fonts.baked) fonts.Bake();
  for (int face = 0; face < 2; ++face) {
    // An empty file has already been reported by LoadBytes.
    if (!fonts.atlas.HasFace(face) && !fonts.bytes[static_cast<size_t>(face)].empty()) {
      Debug::LogError(std::string("renderer: font '") + FontBake::kFaces[face] +
                      "' cannot be read (" + fonts.atlas.FaceFault(face) + ")" +
                      (fonts.built ? "; its text uses the regular face" : ""));
    }
  }
  if (!fonts.built) {
    Debug::LogError("renderer: no font could be read; text is not drawn");
    return;
  }
  atlas = std::move(fonts.atlas);
  texture = UploadCoverage(atlas, std::move(fonts.levels));
}

void UiFont::Release() {
  if (texture != 0) glDeleteTextures(1, &texture);
  texture = 0;
  atlas = FontAtlas{};
}

}  // namespace lp::render
