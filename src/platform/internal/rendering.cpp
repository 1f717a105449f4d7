// Render-side components: primitive meshes, per-object materials, the main camera.
#include "platform/rendering.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/primitives.h"

namespace lp {

void MeshFilter::Awake() {
  if (primitive.empty() || mesh) return;
  mesh = std::make_shared<MeshData>(MakePrimitive(primitive));
  if (mesh->positions.empty())
    Debug::LogError("mesh on '" + Name() + "': unknown primitive '" + primitive + "'");
}

MaterialPtr MeshRenderer::OwnMaterial() {
  if (!ownsMaterial_) {
    material = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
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
