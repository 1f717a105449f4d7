// The shop scene: a turning preview of the runner and a lip, two tabs of skin cards (runner,
// lips), an action button that buys, equips or says why it cannot, the money, and a back button
// to the play scene. Cards show at a glance what is worn (green, "EQUIPPED"), owned ("OWNED"),
// affordable (the price in white) and too dear (dimmed, the price in red).
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene_object.h"
#include "shop/SkinCatalog.h"
#include "shop/Wardrobe.h"

// How a card shows a skin.
enum class CardState { Equipped, Owned, Affordable, TooExpensive };

class ShopUI : public lp::Component {
 public:
  static lp::Weak<ShopUI> instance;  // the live shop; null outside the shop scene
  float turnSpeed = 40;              // degrees per second of the preview
  float startAngle = 200;            // where the preview starts: the face, a little turned

  void Awake() override;  // also sets the preview to its start angle
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // What the buttons do; public so the headless tools and tests press them as a player would.
  void Select(const std::string& id);
  void ShowKind(SkinKind kind);
  void Act();   // the action button: buy the selected skin, or equip it once owned
  void Back();  // the tap sound, then the play scene at the level stored, start screen shown

  CardState StateOf(const Skin& skin) const;
  const std::string& Selected() const { return selected_; }
  SkinKind Kind() const { return kind_; }
  const Wardrobe* Clothes() const { return wardrobe_.get(); }

 private:
  void Rebuild();
  void BuildCards(lp::SceneObject& canvas);
  void BuildActionButton(lp::SceneObject& canvas);
  void RebuildPreview();
  glm::vec2 CanvasSize() const;
  void FitLayer();
  void BuildIn(lp::SceneObject& layer, nlohmann::json nodes);

  SkinCatalog catalog_;
  std::unique_ptr<Wardrobe> wardrobe_;
  SkinKind kind_ = SkinKind::Runner;
  std::string selected_;
  lp::Weak<lp::SceneObject> dynamic_;  // the cards, labels and buttons that show the state
  lp::Weak<lp::SceneObject> preview_;
  float turned_ = 0;
  glm::vec2 fittedTo_{0, 0};  // the canvas size the layer was last fitted to
};
