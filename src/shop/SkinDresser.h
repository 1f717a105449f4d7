// Puts a skin on a model: recolours the renderers whose material the skin names (each renderer
// takes its own copy, so the shared material and every other model keep their look), hides the
// parts the skin replaces and builds its own parts on their anchors. In a run, the component
// dresses the runner and every lip in the worn skins once the level is set up.
#pragma once

#include "platform/component.h"
#include "platform/scene_object.h"
#include "shop/SkinCatalog.h"

namespace SkinDress {
// Dresses `model` (and its subtree); a part whose anchor the model lacks is logged and skipped.
void Apply(lp::SceneObject& model, const Skin& skin);
// The object named `name` in the subtree of `root` (root included), inactive ones too; null when
// there is none.
lp::SceneObject* FindInTree(lp::SceneObject& root, std::string_view name);
}  // namespace SkinDress

// Lives in the play scene. Dresses the runner's model and the track's lips in the worn skins on
// its first frame, after every Start has set the level up.
class SkinDresser : public lp::Component {
 public:
  std::string runnerModel = "Runner/Model";  // path of the runner's model from the scene root

  void Update() override;

 private:
  bool dressed_ = false;
};
