// Dressing the models in skins.
#include "shop/SkinDresser.h"

#include <nlohmann/json.hpp>

#include "chain/Lip.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene_loader.h"
#include "shop/Wardrobe.h"

namespace SkinDress {

// The search is depth first: the root is tested, then each child's whole subtree in turn. If a
// name occurs twice, the first match in that order wins, so a deep object under the first child is
// found before the second child itself.
lp::SceneObject* FindInTree(lp::SceneObject& root, std::string_view name) {
  if (root.Name() == name) return &root;
  for (lp::Transform* child : root.GetTransform().Children())
    if (lp::SceneObject* found = FindInTree(child->Owner(), name)) return found;
  return nullptr;
}

// The order of the three steps matters. Colours and hiding come before the skin's own parts are
// built, so a new part keeps the colours written in its object and is not hidden for sharing a
// name with a hidden one. A second call on the same model would build the parts again.
void Apply(lp::SceneObject& model, const Skin& skin) {
  if (!skin.colors.empty()) {
    for (lp::MeshRenderer* renderer : model.GetComponentsInChildren<lp::MeshRenderer>(true)) {
      if (!renderer->material) continue;
      // The match is on the exact material name, read before OwnMaterial() is called. Materials
      // the skin does not name are left shared.
      const auto color = skin.colors.find(renderer->material->Name());
      if (color == skin.colors.end()) continue;
      renderer->OwnMaterial()->SetColor("_BaseColor", color->second);
    }
  }
  for (const std::string& name : skin.hide)
    if (lp::SceneObject* part = FindInTree(model, name)) part->SetActive(false);
  for (const SkinPart& part : skin.parts) {
    lp::SceneObject* anchor = FindInTree(model, part.anchor);
    if (!anchor) {
      lp::Debug::LogError("skin '" + skin.id + "': the model '" + model.Name() + "' has no part '" +
                          part.anchor + "' to put a part on");
      continue;
    }
    // BuildObjects is handed a list, so the single object tree is wrapped in an array of one.
    lp::BuildObjects(nlohmann::json::array({part.object}), &anchor->GetTransform(),
                     SkinCatalog::kResource);
  }
}

}  // namespace SkinDress

// The flag is set before the work starts, so a missing runner model is logged once and not tried
// again each frame.
void SkinDresser::Update() {
  if (dressed_) return;
  dressed_ = true;
  const SkinCatalog catalog = SkinCatalog::Load();
  // The wardrobe holds a reference to the catalog and hands out skins stored in it, so the catalog
  // is declared first and outlives it.
  const Wardrobe wardrobe(catalog);
  lp::Engine& engine = lp::Engine::Get();
  // "Runner/Model": the first name is a scene root, the rest a path below it.
  const size_t slash = runnerModel.find('/');
  // With "Runner/Model" the slash is at 6, giving the root "Runner" and the path "Model". Without
  // a slash, substr takes the whole string and the root itself is the model.
  lp::SceneObject* runner = engine.Find(runnerModel.substr(0, slash));
  lp::Transform* model = nullptr;
  if (runner)
    model = slash == std::string::npos ? &runner->GetTransform()
                                       : runner->GetTransform().Find(runnerModel.substr(slash + 1));
  if (model)
    SkinDress::Apply(model->Owner(), wardrobe.EquippedSkin(SkinKind::Runner));
  else
    lp::Debug::LogError("skin dresser: no runner model at '" + runnerModel + "'");
  const Skin& lips = wardrobe.EquippedSkin(SkinKind::Lips);
  int count = 0;
  for (lp::SceneObject* top : engine.Roots())
    for (Lip* lip : top->GetComponentsInChildren<Lip>(true)) {
      SkinDress::Apply(lip->Owner(), lips);
      ++count;
    }
  lp::Debug::Log("skins worn: runner '" + wardrobe.Equipped(SkinKind::Runner) + "', lips '" +
                 lips.id + "' on " + std::to_string(count) + " lips");
  SetEnabled(false);
}

LP_REGISTER_COMPONENT(SkinDresser, LP_FIELD(SkinDresser, runnerModel));
