// What the renderer draws, as plain components: meshes with materials, the camera, the light,
// world text labels. The renderer backend walks the scene and reads these; nothing here draws.
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/material.h"
#include "platform/mesh.h"

namespace lp {

// The mesh of an object: a built-in primitive or shape by name ("box", "sphere", "cylinder",
// "capsule", "quad", or one of platform/shapes.h) or a mesh built by code (the road). Filters
// naming the same mesh at the same size share one copy, which nobody may change.
class MeshFilter final : public Component {
 public:
  std::string primitive;  // empty when the mesh is built by code
  glm::vec3 size{1.0f};   // the primitive's extent along its local axes, without scaling children
  int segments = 24;      // around a sphere, cylinder or capsule; fewer for small objects
  std::shared_ptr<MeshData> mesh;

  void Awake() override;  // builds the named primitive; an unknown name is logged, drawn as nothing
};

class MeshRenderer final : public Component {
 public:
  MaterialPtr material;  // null: plain white
  bool castShadows = true;

  // This renderer's own material, copied from the shared one the first time it is asked for, so
  // a change shows on this object only.
  MaterialPtr OwnMaterial();

 private:
  bool ownsMaterial_ = false;
};

// A new copy of the renderer's material, not given to the renderer (a default material when the
// renderer is null or has none): for a component that swaps its own copy in later.
MaterialPtr CopyMaterialOf(const MeshRenderer* renderer);

enum class DepthTextureMode { None, Depth };

class Camera final : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  Color backgroundColor{0.55f, 0.78f, 0.95f, 1};  // the sky
  // What the camera sees below the horizon where nothing is drawn: a ground reaching to the
  // horizon for the price of clearing the screen. Alpha 0: the sky's colour all the way down.
  Color groundColor{0, 0, 0, 0};
  DepthTextureMode depthTextureMode = DepthTextureMode::None;  // asked for; no shader reads it yet

  static Camera* Main();  // the first enabled camera on an active object
};

class Light final : public Component {
 public:
  Color color = Color::White();
  float intensity = 1;
  Color ambient{0.45f, 0.45f, 0.5f, 1};
  // The light shines along the object's forward axis.
};

// A text label placed in the world (counters above the chain, floating hearts, cube labels).
class TextMesh final : public Component {
 public:
  std::string text;
  float characterSize = 1;  // world height of a line
  Color color = Color::White();
  bool billboard = true;  // always faces the camera
};

}  // namespace lp
