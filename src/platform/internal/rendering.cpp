// Render-side components: primitive meshes, per-object materials, the main camera.
#include "platform/rendering.h"

#include <map>
#include <string>
#include <tuple>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/primitives.h"

namespace lp {

namespace {

std::shared_ptr<MeshData> BuildPrimitive(const std::string& primitive, int segments,
                                         const glm::vec3& size, const std::string& owner) {
  auto mesh = std::make_shared<MeshData>(MakePrimitive(primitive, segments));
  if (mesh->positions.empty()) {
    Debug::LogError("mesh on '" + owner + "': unknown primitive '" + primitive + "'");
    return mesh;
  }
  if (size == glm::vec3(1.0f)) return mesh;
  if (size.x == 0 || size.y == 0 || size.z == 0) {
    Debug::LogError("mesh on '" + owner + "': size has a zero axis; drawn at unit size");
    return mesh;
  }
  for (glm::vec3& p : mesh->positions) p *= size;
  // Normals take the inverse scale, so a squashed sphere still shades as a squashed sphere.
  for (glm::vec3& n : mesh->normals) n = glm::normalize(n / size);
  return mesh;
}

struct PrimitiveKey {
  std::string primitive;
  int segments;
  glm::vec3 size;
  bool operator<(const PrimitiveKey& o) const {
    return std::tie(primitive, segments, size.x, size.y, size.z) <
           std::tie(o.primitive, o.segments, o.size.x, o.size.y, o.size.z);
  }
};

}  // namespace

// Hearts, gems and members are spawned all through a run; their primitives are the same few
// meshes each time, so they are built once and shared (no code changes a primitive's mesh
// after it is built, and the renderer uploads a shared one once). Only well-formed meshes are
// kept, and only so many kinds, so odd data can neither grow the cache nor go unreported.
void MeshFilter::Awake() {
  if (primitive.empty() || mesh) return;
  constexpr size_t kMaxKinds = 256;
  thread_local std::map<PrimitiveKey, std::shared_ptr<MeshData>> built;
  PrimitiveKey key{primitive, segments, size};
  if (auto it = built.find(key); it != built.end()) {
    mesh = it->second;
    return;
  }
  mesh = BuildPrimitive(primitive, segments, size, Name());
  const bool wellFormed = !mesh->positions.empty() && size.x != 0 && size.y != 0 && size.z != 0;
  if (wellFormed && built.size() < kMaxKinds) built.emplace(std::move(key), mesh);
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
