// The water's look.
#include "chain/GoodWater.h"

#include <memory>

#include "platform/scene_loader.h"

// Puts changeTexture on the water's own surface at start. A material supplied by the scene is used
// as it stands; otherwise the renderer's own one, or a new one without a renderer.
void GoodWater::Start() {
  if (!waterMaterial) {
    lp::MeshRenderer* renderer = waterRender.Get();
    if (renderer && !renderer->material)
      renderer->material = std::make_shared<lp::Material>("water");
    waterMaterial = renderer ? renderer->OwnMaterial() : std::make_shared<lp::Material>("water");
  }
  waterMaterial->SetTexture("_DiffuseTex", changeTexture);
}

LP_REGISTER_COMPONENT(GoodWater, LP_FIELD(GoodWater, changeTexture),
                      LP_FIELD(GoodWater, waterRender), LP_FIELD(GoodWater, waterMaterial));
