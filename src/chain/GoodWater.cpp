// The water's look.
#include "chain/GoodWater.h"

#include <memory>

#include "platform/scene_loader.h"

void GoodWater::Start() {
  lp::MeshRenderer* renderer = waterRender.Get();
  if (!waterMaterial) {
    waterMaterial = renderer && renderer->material
                        ? std::make_shared<lp::Material>(*renderer->material)
                        : std::make_shared<lp::Material>("water");
    if (renderer) renderer->material = waterMaterial;
  }
  waterMaterial->SetTexture("_DiffuseTex", changeTexture);
}

LP_REGISTER_COMPONENT(GoodWater, LP_FIELD(GoodWater, changeTexture),
                      LP_FIELD(GoodWater, waterRender), LP_FIELD(GoodWater, waterMaterial));
