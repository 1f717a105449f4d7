// What a lit mesh is drawn with: its material read into the lit shader's terms, and the frame's
// one light. Shared by the lit meshes and the blob shadows, which repeat the lit shader's
// lighting per vertex.
#pragma once

#include <glm/vec3.hpp>

#include "app/render/gl.h"
#include "platform/color.h"

namespace lp {
class Material;
}

namespace lp::render {

class TextureCache;

struct Look {
  lp::Color base = lp::Color::White();
  lp::Color shadow = lp::Color::Black();
  bool useShadow = false;
  float addIntensity = 0;
  GLuint diffuse = 0;
  GLuint add = 0;
  bool textured = false;  // false: the plain-colour program draws it
  lp::Color edge = lp::Color::White();
  float edgeWidth = 0;  // above 0: the material has kerbs
  float rim = 0;
  float blob = 0;
};

// What the lit programs share within a frame.
struct FrameLight {
  glm::vec3 direction{0, -1, 0};
  glm::vec3 color{1};
  glm::vec3 ambient{0};
  glm::vec3 viewForward{0, 0, 1};
};

// Reads the material's properties (see draw_list.h); null draws plain white. Textures it names
// are loaded through the cache.
Look ResolveLook(const lp::Material* material, TextureCache& textures);

inline glm::vec3 Rgb(const lp::Color& c) { return {c.r, c.g, c.b}; }

}  // namespace lp::render
