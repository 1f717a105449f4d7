// Font baking off the GL thread, and the atlas upload on it.
#include "app/render/font_bake.h"

#include <algorithm>
#include <cstddef>

#include "app/render/texture_cache.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace lp::render {
namespace {

// The rows of a coverage level down to its last one with any coverage; below them the atlas is
// empty (the packer fills it from the top, and a third or more of it stays unused).
int CoveredRows(const std::vector<uint8_t>& coverage, int width, int height) {
  for (int rows = height; rows > 0; --rows) {
    const auto row = coverage.begin() + static_cast<std::ptrdiff_t>(rows - 1) * width;
    if (std::any_of(row, row + width, [](uint8_t c) { return c != 0; })) return rows;
  }
  return 0;
}

// White with the coverage as alpha, each mip level averaged from the coverage alone (the
// colour channels stay white). Stored as RGBA like every other sprite, although two channels
// would do: a software rasteriser builds a pixel pipeline for each texture format it meets, and
// on a first launch each one costs tens of milliseconds before the first frame. Each level keeps
// only its covered rows and one empty row under them, the farthest any filtered sample of a
// glyph reaches: the rest of the atlas is never sampled, so it is neither built nor uploaded
// (that was 40 % of the largest upload of the start screen, and of its memory).
std::vector<std::vector<uint8_t>> CoverageLevels(FontAtlas& atlas) {
  int width = atlas.Width(), height = atlas.Height();
  int covered = CoveredRows(atlas.Coverage(), width, height);
  std::vector<std::vector<uint8_t>> levels =
      TextureCache::MipChain(1, width, height, atlas.TakeCoverage());
  for (std::vector<uint8_t>& level : levels) {
    const size_t texels = static_cast<size_t>(width) * std::min(height, covered + 1);
    std::vector<uint8_t> rgba(texels * 4, 255);
    for (size_t i = 0; i < texels; ++i) rgba[i * 4 + 3] = level[i];
    level = std::move(rgba);
    covered = (covered + 1) / 2;
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
  return levels;
}

// Each level is defined whole, but only its covered rows are copied in (see CoverageLevels),
// and each is freed as soon as the driver has its copy: the whole chain on both sides at once
// was the largest single item of the start screen's peak memory.
GLuint UploadCoverage(const FontAtlas& atlas, std::vector<std::vector<uint8_t>> levels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  TextureCache::UseSpriteSampling();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int width = atlas.Width(), height = atlas.Height();
  for (size_t level = 0; level < levels.size(); ++level) {
    const auto rows = static_cast<GLsizei>(levels[level].size() / (static_cast<size_t>(width) * 4));
    const auto index = static_cast<GLint>(level);
    if (rows == height) {
      glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   levels[level].data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      glTexSubImage2D(GL_TEXTURE_2D, index, 0, 0, width, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                      levels[level].data());
    }
    std::vector<uint8_t>().swap(levels[level]);
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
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
  // The atlas keeps no glyph outlines, so the files (1.5 MB) need not live on to the upload.
  read.clear();
  for (const std::string& face : bytes) read.push_back(!face.empty());
  std::vector<std::string>().swap(bytes);
  baked = true;
}

void UiFont::Load(FontBake fonts) {
  Release();
  if (!fonts.baked) fonts.Bake();
  for (int face = 0; face < 2; ++face) {
    // An empty file has already been reported by LoadBytes.
    const auto index = static_cast<size_t>(face);
    if (!fonts.atlas.HasFace(face) && index < fonts.read.size() && fonts.read[index]) {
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
