// The frame description: everything the renderer draws in one frame, as plain data.
// The game turns its scene into a FrameDraw each frame; the renderer never sees the scene graph.
// World: x right, y up, z forward (the camera looks along rotation * (0, 0, 1)).
// Screen/UI: pixels with the origin at the bottom-left corner and y up, like touch positions.
// Every field has a default, so designated initialisers may name only what they need.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <variant>
#include <vector>

#include "platform/color.h"

namespace lp {
struct MeshData;
class Material;
}  // namespace lp

namespace lp::render {

struct CameraDesc {
  glm::vec3 position{0, 0, 0};
  glm::quat rotation{1, 0, 0, 0};  // identity looks along +z
  float fovYDegrees = 60;
  float nearPlane = 0.3f;
  float farPlane = 1000;
  lp::Color clearColor{0.19f, 0.3f, 0.47f, 1};
  // Behind the world a vertical sky gradient made from clearColor (lighter at the horizon,
  // deeper at the top of the screen) instead of the flat colour...
  bool skyGradient = false;
  // ...and, when its alpha is above 0, this colour below the horizon (a ground to the horizon).
  lp::Color groundColor{0, 0, 0, 0};
};

struct LightDesc {
  glm::vec3 direction{-0.2592f, -0.8639f, 0.4319f};  // the way the light travels: (-0.3, -1, 0.5)
  lp::Color color = lp::Color::White();
  float intensity = 1;
  lp::Color ambient{0.45f, 0.45f, 0.5f, 1};
};

// Material properties the renderer reads (all optional):
//   "_BaseColor"        colour multiplied into everything; alpha < 1 draws the mesh blended,
//                       after the opaque ones, farthest first
//   "_DiffuseTex"       sprite name, loaded as "<name>.png" under the asset folder
//   "_ShaowColor"       colour of the unlit side: final = mix(shadow, lit, lambert); without it
//                       the unlit side is albedo * ambient
//   "_LipColorchange"   0..1, blends the base colour toward "_LipColor2" (default: an infected
//                       green, 0.45, 0.8, 0.25)
//   "_AddTex"           sprite laid over the diffuse by its own alpha...
//   "_AddTex_Intensity" ...times this strength (0 when unset)
struct MeshDraw {
  const lp::MeshData* mesh = nullptr;
  glm::mat4 model{1};
  const lp::Material* material = nullptr;  // null draws plain white
};

// A line (or lines split by '\n') of text in the world, centred on its position.
struct WorldTextDraw {
  std::string text{};
  glm::vec3 position{0, 0, 0};
  float height = 1;  // world units per line
  lp::Color color = lp::Color::White();
  bool billboard = true;  // false: lies in the world x-y plane, readable from -z looking +z
};

// Camera-facing round particles; sizes are world-unit diameters. Missing sizes or colours
// default to 1 and white.
struct ParticleDraw {
  std::vector<glm::vec3> positions{};
  std::vector<float> sizes{};
  std::vector<lp::Color> colors{};
};

struct UiImage {
  float x = 0, y = 0, width = 0, height = 0;  // bottom-left corner and size, in pixels
  float rotationDegrees = 0;                  // counter-clockwise about the centre
  lp::Color color = lp::Color::White();
  std::string sprite{};  // empty = plain colour
  // Horizontal keeps the left part (the right part with fillFromEnd), Vertical the bottom part
  // (the top), Radial360 sweeps clockwise from 12 o'clock (counter-clockwise with fillFromEnd).
  enum class Fill { Simple, Horizontal, Vertical, Radial360 } fill = Fill::Simple;
  float fillAmount = 1;
  bool fillFromEnd = false;
};

// Text laid out inside a box: aligned horizontally as asked, centred vertically.
struct UiText {
  float x = 0, y = 0, width = 0, height = 0;
  std::string text{};   // UTF-8, '\n' starts a new line
  float fontSize = 32;  // pixel height of a line of the font (ascent to descent)
  lp::Color color = lp::Color::White();
  enum class Align { Left, Center, Right } align = Align::Center;
  bool bold = false;
};

using UiItem = std::variant<UiImage, UiText>;

struct FrameDraw {
  CameraDesc camera{};
  LightDesc light{};
  std::vector<MeshDraw> meshes{};
  std::vector<WorldTextDraw> worldTexts{};
  std::vector<ParticleDraw> particles{};
  std::vector<UiItem> ui{};  // drawn in order, later items on top
};

}  // namespace lp::render
