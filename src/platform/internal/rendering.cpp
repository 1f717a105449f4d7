// Render-side components: primitive meshes, per-object materials, the main camera.
#include "platform/rendering.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/primitives.h"

namespace lp {

void MeshFilter::Awake() {
  if (primitive.empty() || mesh) return;
  mesh = std::make_shared<MeshData>(MakePrimitive(primitive, segments));
  if (mesh->positions.empty()) {
    Debug::LogError("mesh on '" + Name() + "': unknown primitive '" + primitive + "'");
    return;
  }
  if (size == glm::vec3(1.0f)) return;
  if (size.x == 0 || size.y == 0 || size.z == 0) {
    Debug::LogError("mesh on '" + Name() + "': size has a zero axis; drawn at unit size");
    return;
  }
  for (glm::vec3& p : mesh->positions) p *= size;
  // Normals take the inverse scale, so a squashed sphere still shades as a squashed sphere.
  for (glm::vec3& n : mesh->normals) n = glm::normalize(n / size);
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
