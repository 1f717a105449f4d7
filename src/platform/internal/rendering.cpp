// Render-side components: primitive meshes, per-object materials, the main camera.
#include "platform/rendering.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <glm/geometric.hpp>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/primitives.h"
#include "platform/shapes.h"

namespace lp {

namespace {

// The named mesh at that size: sized shapes are built at it, the others built at unit size
// and stretched (normals by the inverse, so a squashed sphere still shades as one). Empty for
// an unknown name.
MeshData BuildNamed(const std::string& name, glm::vec3 size, int segments) {
  if (IsSizedShape(name)) return *MakeShape(name, size, segments);
  std::optional<MeshData> shape = MakeShape(name, glm::vec3(1), segments);
  MeshData mesh = shape ? std::move(*shape) : MakePrimitive(name, segments);
  if (size == glm::vec3(1.0f)) return mesh;
  for (glm::vec3& p : mesh.positions) p *= size;
  for (glm::vec3& n : mesh.normals) n = glm::normalize(n / size);
  return mesh;
}

}  // namespace

// Named meshes are never changed after they are built, so filters asking for the same one share
// it: a chain of twenty lips uploads its shapes once. Everything runs on the main thread.
void MeshFilter::Awake() {
  if (primitive.empty() || mesh) return;
  if (size.x == 0 || size.y == 0 || size.z == 0) {
    Debug::LogError("mesh on '" + Name() + "': size has a zero axis; drawn at unit size");
    size = glm::vec3(1.0f);
  }
  static std::map<std::tuple<std::string, float, float, float, int>, std::weak_ptr<MeshData>>
      shared;
  const auto key = std::make_tuple(primitive, size.x, size.y, size.z, segments);
  if (auto it = shared.find(key); it != shared.end()) {
    if ((mesh = it->second.lock())) return;
  }
  mesh = std::make_shared<MeshData>(BuildNamed(primitive, size, segments));
  if (mesh->positions.empty()) {
    Debug::LogError("mesh on '" + Name() + "': unknown primitive '" + primitive + "'");
    return;
  }
  if (shared.size() > 512) {  // forget the ones whose users are gone
    for (auto it = shared.begin(); it != shared.end();)
      it = it->second.expired() ? shared.erase(it) : std::next(it);
  }
  shared[key] = mesh;
}

MaterialPtr CopyMaterialOf(const MeshRenderer* renderer) {
  if (renderer && renderer->material) return std::make_shared<Material>(*renderer->material);
  return std::make_shared<Material>();
}

MaterialPtr MeshRenderer::OwnMaterial() {
  if (!ownsMaterial_) {
    material = CopyMaterialOf(this);
    ownsMaterial_ = true;
  }
  return material;
}

Camera* Camera::Main() {
  for (SceneObject* root : Engine::Get().Roots())
    for (Camera* camera : root->GetComponentsInChildren<Camera>())
      if (camera->Enabled()) return camera;
  return nullptr;
}

}  // namespace lp
