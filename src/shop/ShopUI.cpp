// Building the shop's cards and buttons from the catalog and the wardrobe, and what they do.
#include "shop/ShopUI.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/G.h"
#include "core/Messages.h"
#include "core/ToastManager.h"
#include "platform/engine.h"
#include "platform/game_time.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"
#include "services/AudioManager.h"
#include "shop/SkinDresser.h"
#include "vocab/Scenes.h"

lp::Weak<ShopUI> ShopUI::instance;

namespace {

using nlohmann::json;

constexpr const char* kGreen = "#35c46a";
constexpr const char* kPink = "#ff4f8b";
constexpr const char* kRed = "#e0304a";
constexpr const char* kInk = "#2a2340";
constexpr const char* kGrey = "#8c88a0";
constexpr const char* kSource = "shop scene";
constexpr int kColumns = 3;
constexpr glm::vec2 kFirstCard{200.0f, 690.0f};  // the centre of the top left card
// Three columns put the centres at x 200, 540 and 880, so the middle one sits on the screen's
// centre line. Cards of 310 by 250 leave gaps of 30 across and 15 down.
constexpr glm::vec2 kCardPitch{340.0f, 265.0f};  // from one card's centre to the next
constexpr glm::vec2 kReference{1080.0f, 1920.0f};

// The base of the nodes built here. Anchors and pivot are in the middle, so x and y place the
// node's centre relative to its parent's centre. The other builders append to the components and
// children arrays it creates.
json Rect(const std::string& name, float x, float y, float w, float h) {
  return {{"name", name},
          {"position", {x, y, 0}},
          {"components", json::array({{{"type", "RectTransform"},
                                       {"anchorMin", {0.5, 0.5}},
                                       {"anchorMax", {0.5, 0.5}},
                                       {"pivot", {0.5, 0.5}},
                                       {"sizeDelta", {w, h}}}})},
          {"children", json::array()}};
}

json& With(json& node, json component) {
  node["components"].push_back(std::move(component));
  return node;
}

// Taps are off unless asked for, so decorations such as coins and swatches do not take them from
// the button behind. Images wrapped by ButtonNode pass true.
json ImageNode(const std::string& name, float x, float y, float w, float h,
               const std::string& sprite, const json& color, bool taps = false) {
  json node = Rect(name, x, y, w, h);
  With(node, {{"type", "Image"}, {"sprite", sprite}, {"color", color}, {"raycastTarget", taps}});
  return node;
}

json TextNode(const std::string& name, float x, float y, float w, float h, const std::string& text,
              float size, const json& color, bool bold = true) {
  json node = Rect(name, x, y, w, h);
  With(node,
       {{"type", "Text"}, {"text", text}, {"fontSize", size}, {"color", color}, {"bold", bold}});
  return node;
}

// The Button component added here is what Click later looks for on the built object.
json ButtonNode(json node) {
  With(node, {{"type", "Button"}});
  With(node, {{"type", "ButtonPress"}});
  return node;
}

json ColorOf(const lp::Color& c) { return {c.r, c.g, c.b, c.a}; }

// A price with its coin: the coin left of the number, the pair centred on x.
json PriceNode(const std::string& name, float x, float y, int32_t price, const json& color,
               float size) {
  json node = Rect(name, x, y, 260, size * 1.4f);
  const std::string digits = std::to_string(price);
  // Half the estimated width: 0.62 of the font size per digit, plus one size for the coin. A price
  // of 250 at size 40 gives (74.4 + 40) / 2 = 57.2, so the coin's centre lies at -57.2 + 18 =
  // -39.2.
  const float half = (size * 0.62f * static_cast<float>(digits.size()) + size) * 0.5f;
  node["children"].push_back(
      ImageNode("Coin", -half + size * 0.45f, 0, size, size, "UI/coin", "#ffffff"));
  node["children"].push_back(
      TextNode("Amount", size * 0.5f, 0, 220, size * 1.3f, digits, size, color));
  return node;
}

json MoneyNode(int32_t money) {
  json node = Rect("Money", 900, 1800, 300, 110);
  node["children"].push_back(ImageNode("Coin", -80, 0, 84, 84, "UI/coin", "#ffffff"));
  node["children"].push_back(
      TextNode("Amount", 50, 0, 200, 100, std::to_string(money), 60, "#ffffff"));
  return node;
}

// The object's name comes from the catalog's name for the kind, and BuildCards finds the tabs by
// the literal names Tab_runner and Tab_lips, so the two must change together.
json TabNode(SkinKind kind, bool shown) {
  const float x = kind == SkinKind::Runner ? 340 : 740;
  json tab =
      ButtonNode(ImageNode(std::string("Tab_") + SkinCatalog::NameOf(kind), x, 870, 340, 110,
                           "UI/button", shown ? json(kPink) : json({0.0, 0.0, 0.0, 0.3}), true));
  tab["children"].push_back(TextNode("Label", 0, 0, 340, 110,
                                     kind == SkinKind::Runner ? "RUNNER" : "LIPS", 52, "#ffffff"));
  return tab;
}

// The line under a card's name: what is worn or owned says so, the rest show their price.
json CardStateNode(const Skin& skin, CardState state) {
  if (state == CardState::Equipped)
    return TextNode("State", 0, -88, 300, 50, "EQUIPPED", 36, "#ffffff");
  if (state == CardState::Owned) return TextNode("State", 0, -88, 300, 50, "OWNED", 36, kGreen);
  return PriceNode("Price", 0, -88, skin.price,
                   state == CardState::Affordable ? json(kInk) : json(kRed), 40);
}

// The card of the index-th skin of the tab shown, in rows of kColumns from the top left.
json CardNode(const Skin& skin, CardState state, bool selected, int index) {
  // Index 4 gives column 1 and row 1, so x = 200 + 340 = 540 and y = 690 - 265 = 425; y falls with
  // each row because the origin is at the bottom.
  const int column = index % kColumns, row = index / kColumns;
  const float x = kFirstCard.x + kCardPitch.x * static_cast<float>(column);
  const float y = kFirstCard.y - kCardPitch.y * static_cast<float>(row);
  json card = Rect("Slot_" + skin.id, x, y, 310, 250);
  // Added first so that it lies behind the card; being 24 larger each way, it shows as a rim 12
  // wide.
  if (selected)
    card["children"].push_back(ImageNode("Selected", 0, 0, 334, 274, "UI/rounded", "#ffd23f"));
  const json back = state == CardState::Equipped       ? json(kGreen)
                    : state == CardState::TooExpensive ? json({0.55, 0.53, 0.63, 0.75})
                                                       : json("#ffffff");
  // The button sits inside the slot, so its path is Slot_<id>/Card_<id>, as BuildCards spells it.
  // Swatch, name and state follow as siblings to be drawn over it.
  card["children"].push_back(
      ButtonNode(ImageNode("Card_" + skin.id, 0, 0, 310, 250, "UI/rounded", back, true)));
  // Dimming works on a copy, so the catalog keeps its own colour.
  lp::Color swatch = skin.swatch;
  if (state == CardState::TooExpensive) swatch.a = 0.55f;
  card["children"].push_back(ImageNode("Swatch", 0, 45, 110, 110, "UI/circle", ColorOf(swatch)));
  const json ink = state == CardState::Equipped ? json("#ffffff") : json(kInk);
  card["children"].push_back(TextNode("Name", 0, -35, 300, 60, skin.name, 40, ink));
  card["children"].push_back(CardStateNode(skin, state));
  return card;
}

// Adds an action to a button already built. A null root, a wrong path or an object without a
// Button ends in one logged error and no action, so a renamed node does not crash the shop.
void Click(lp::SceneObject* root, const std::string& path, std::function<void()> action) {
  lp::Transform* found = root ? root->GetTransform().Find(path) : nullptr;
  lp::Button* button = found ? found->Owner().GetComponent<lp::Button>() : nullptr;
  if (!button) {
    lp::Debug::LogError("shop: no button at '" + path + "'");
    return;
  }
  button->onClick.push_back(std::move(action));
}

}  // namespace

void ShopUI::Awake() {
  instance = this;
  turned_ = startAngle;
}

void ShopUI::OnDestroy() {
  // Another shop may have taken the pointer in its Awake before this one is destroyed, so only the
  // current holder clears it.
  if (instance.Get() == this) instance.Reset();
}

void ShopUI::Start() {
  // The shop may be the first scene after a crash or a test's start: the money is read here too.
  G::dc.Load();
  // The order matters: the wardrobe is constructed from the loaded catalog, and it then supplies
  // the first selection, which Rebuild draws.
  catalog_ = SkinCatalog::Load();
  wardrobe_ = std::make_unique<Wardrobe>(catalog_);
  selected_ = wardrobe_->Equipped(kind_);
  Rebuild();
}

void ShopUI::Update() {
  // A phone turned, or a window resized: the layout is fitted to the new canvas.
  if (CanvasSize() != fittedTo_) FitLayer();
  // The remainder keeps the angle within one turn however long the shop stays open. At 40 degrees
  // per second a turn takes 9 seconds.
  turned_ = std::fmod(turned_ + turnSpeed * lp::Time::DeltaTime(), 360.0f);
  if (lp::SceneObject* preview = preview_.Get())
    for (lp::Transform* model : preview->GetTransform().Children())
      model->SetLocalEulerAngles({0, turned_, 0});
}

// The order of the tests decides the result: worn comes before owned, and the price counts only
// for a skin not yet owned. An owned skin is therefore not shown as too dear once the money is
// spent.
CardState ShopUI::StateOf(const Skin& skin) const {
  if (wardrobe_->Equipped(skin.kind) == skin.id) return CardState::Equipped;
  if (wardrobe_->Owns(skin.id)) return CardState::Owned;
  return G::dc.HasEnoughMoney(skin.price) ? CardState::Affordable : CardState::TooExpensive;
}

// An unknown id is ignored without a sound. A known one also switches to the tab of its kind, so
// the selected card is among those built. The id may belong to the tapped card's own action, so it
// is stored before Rebuild destroys that card.
void ShopUI::Select(const std::string& id) {
  const Skin* skin = catalog_.Find(id);
  if (!skin) return;
  PlayTapSound();
  kind_ = skin->kind;
  selected_ = id;
  Rebuild();
}

// The former selection is dropped for what is worn of this kind, even when the tab was already
// open.
void ShopUI::ShowKind(SkinKind kind) {
  PlayTapSound();
  kind_ = kind;
  selected_ = wardrobe_->Equipped(kind);
  Rebuild();
}

// The state is worked out afresh on each press, not taken from the label drawn, so a change since
// the last Rebuild is respected.
void ShopUI::Act() {
  const Skin* skin = catalog_.Find(selected_);
  if (!skin) return;
  PlayTapSound();
  switch (StateOf(*skin)) {
    case CardState::Equipped:
      return;
    case CardState::TooExpensive:
      ToastManager::Show(Messages::NO_MONEY, 1.5f);
      return;
    case CardState::Affordable: {
      const PurchaseResult bought = wardrobe_->Buy(skin->id);
      lp::Debug::Log("shop: " + skin->id + ": " + Wardrobe::Describe(bought));
      // An unsaved purchase stops here, before Equip is tried and without a rebuild.
      if (bought == PurchaseResult::NotSaved) {
        ToastManager::Show(Messages::NOT_SAVED, 2);
        return;
      }
      // Other refusals leave only the log line above.
      if (bought != PurchaseResult::Bought) return;
      // A skin just bought is what the player wants to wear.
      [[fallthrough]];
    }
    case CardState::Owned:
      // A failed save shows a toast, yet the rebuild still follows: a skin bought just above has
      // to appear as owned, with the money left.
      if (wardrobe_->Equip(skin->id) == EquipResult::NotSaved)
        ToastManager::Show(Messages::NOT_SAVED, 2);
      Rebuild();
      return;
  }
}

void ShopUI::Back() {
  PlayTapSound();
  lp::Engine::Get().LoadScene(Scenes::PLAY_SCENE);
}

// The layout is drawn on the reference screen (1080x1920, origin bottom-left) and shown on a
// layer of that size, centred on the canvas and shrunk to fit: a narrow phone sees all of it.
void ShopUI::Rebuild() {
  // The whole layer is replaced on each change, so no label is updated singly. Callers set kind_
  // and selected_ first, because the new nodes are made from them.
  if (lp::SceneObject* old = dynamic_.Get()) lp::Destroy(old);
  json root = Rect("Dynamic", 0, 0, kReference.x, kReference.y);
  // The empty layer is built on its own first, since the later steps need a live object as parent
  // for their nodes.
  const std::vector<lp::SceneObject*> made =
      lp::BuildObjects(json::array({root}), &Owner().GetTransform(), kSource);
  if (made.empty()) return;
  lp::SceneObject& dynamic = *made.front();
  dynamic_ = &dynamic;
  // Drawn under the toast, which has to stay on top.
  if (lp::Transform* toast = Owner().GetTransform().Find("Toast")) toast->SetAsLastSibling();
  FitLayer();
  json top = json::array();
  top.push_back(TextNode("Title", 540, 1800, 500, 120, "SHOP", 84, "#ffffff"));
  json back = ButtonNode(
      ImageNode("BackButton", 130, 1800, 200, 110, "UI/button", json({0.0, 0.0, 0.0, 0.35}), true));
  back["children"].push_back(TextNode("Label", 0, 0, 200, 110, "BACK", 48, "#ffffff"));
  top.push_back(back);
  // Has to run before Click, which searches the built objects, not the JSON.
  BuildIn(dynamic, top);
  Click(&dynamic, "BackButton", [this] { Back(); });
  BuildCards(dynamic);
  BuildActionButton(dynamic);
  RebuildPreview();
}

// Without a RectTransform the reference size stands in, which makes the scale 1.
glm::vec2 ShopUI::CanvasSize() const {
  const auto* rect = GetComponent<lp::RectTransform>();
  return rect ? rect->sizeDelta : kReference;
}

void ShopUI::FitLayer() {
  lp::SceneObject* layer = dynamic_.Get();
  if (!layer) return;
  const glm::vec2 size = CanvasSize();
  // The smallest ratio wins, and the 1 keeps a large canvas from enlarging the layout. A canvas of
  // 720 by 1600 gives min(1, 0.667, 0.833) = 0.667, so the layer covers 720 by 1280.
  const float fit = std::min({1.0f, size.x / kReference.x, size.y / kReference.y});
  layer->GetTransform().SetLocalPosition({size.x * 0.5f, size.y * 0.5f, 0});
  layer->GetTransform().SetLocalScale({fit, fit, 1});
  // Stored only once a layer has been fitted; Update compares against it and refits when the
  // canvas differs.
  fittedTo_ = size;
}

// Builds nodes placed on the reference screen into the layer, whose origin is its centre.
void ShopUI::BuildIn(lp::SceneObject& layer, json nodes) {
  for (json& node : nodes) {
    // The title at (540, 1800) moves to (0, 840). Only the top nodes are shifted, as children are
    // already placed relative to their parent.
    node["position"][0] = node["position"][0].get<float>() - kReference.x * 0.5f;
    node["position"][1] = node["position"][1].get<float>() - kReference.y * 0.5f;
  }
  lp::BuildObjects(nodes, &layer.GetTransform(), kSource);
}

void ShopUI::BuildCards(lp::SceneObject& layer) {
  json nodes = json::array();
  nodes.push_back(MoneyNode(G::dc.GetMoney()));
  for (SkinKind kind : {SkinKind::Runner, SkinKind::Lips})
    nodes.push_back(TabNode(kind, kind == kind_));
  // Counts only the skins of the tab shown, so the other kind's entries leave no gaps in the grid.
  int index = 0;
  for (const Skin& skin : catalog_.Skins())
    if (skin.kind == kind_)
      nodes.push_back(CardNode(skin, StateOf(skin), skin.id == selected_, index++));
  BuildIn(layer, std::move(nodes));
  Click(&layer, "Tab_runner", [this] { ShowKind(SkinKind::Runner); });
  Click(&layer, "Tab_lips", [this] { ShowKind(SkinKind::Lips); });
  // A second pass over the same skins, because the cards exist only after BuildIn.
  for (const Skin& skin : catalog_.Skins())
    if (skin.kind == kind_) {
      // The action keeps its own copy of the id, since it runs long after this loop has ended.
      const std::string id = skin.id;
      Click(&layer, "Slot_" + id + "/Card_" + id, [this, id] { Select(id); });
    }
}

void ShopUI::BuildActionButton(lp::SceneObject& layer) {
  const Skin* skin = catalog_.Find(selected_);
  // An unknown selection gets neither name nor button, matching Act, which would do nothing with
  // it.
  if (!skin) return;
  const CardState state = StateOf(*skin);
  json nodes = json::array();
  nodes.push_back(TextNode("SkinName", 540, 1135, 900, 90, skin->name, 68, "#ffffff"));
  // Equipped and too dear share the grey, but the button keeps its action in both: Act plays the
  // tap sound, and for a skin too dear it shows a toast.
  const json color = state == CardState::Affordable ? json(kPink)
                     : state == CardState::Owned    ? json(kGreen)
                                                    : json(kGrey);
  json button = ButtonNode(ImageNode("Action", 540, 1015, 560, 150, "UI/button", color, true));
  if (state == CardState::Affordable) {
    button["children"].push_back(TextNode("Label", -90, 0, 240, 150, "BUY", 64, "#ffffff"));
    button["children"].push_back(PriceNode("Price", 110, 0, skin->price, "#ffffff", 60));
  } else {
    const char* label = state == CardState::Equipped ? "EQUIPPED"
                        : state == CardState::Owned  ? "EQUIP"
                                                     : "NOT ENOUGH COINS";
    button["children"].push_back(TextNode("Label", 0, 0, 560, 150, label,
                                          state == CardState::TooExpensive ? 44 : 64, "#ffffff"));
  }
  nodes.push_back(button);
  BuildIn(layer, std::move(nodes));
  Click(&layer, "Action", [this] { Act(); });
}

void ShopUI::RebuildPreview() {
  lp::SceneObject* stage = lp::FindObject("Preview");
  if (!stage) {
    lp::Debug::LogError("shop: no scene object 'Preview' to show the skins on");
    return;
  }
  preview_ = stage;
  // The stage is found by name and not built with the dynamic layer, so the models of the last
  // rebuild are cleared here, or they would pile up.
  for (lp::Transform* old : stage->GetTransform().Children()) lp::Destroy(&old->Owner());
  // The selected skin is tried on before it is bought. With a lips skin selected, the lip model
  // shows it while the runner model keeps the equipped runner skin.
  auto wornOrSelected = [this](SkinKind kind) -> const Skin& {
    const Skin* selected = catalog_.Find(selected_);
    return selected && selected->kind == kind ? *selected : wardrobe_->EquippedSkin(kind);
  };
  struct Model {
    const char* templateName;
    SkinKind kind;
  };
  for (const Model& m :
       {Model{"shop/RunnerPreview", SkinKind::Runner}, Model{"shop/LipPreview", SkinKind::Lips}}) {
    // Both models are made whichever tab is open, and one that cannot be made is skipped. Their
    // angle comes from the next Update; turned_ is left alone here, so the turn carries on where
    // it was.
    lp::SceneObject* model = lp::Instantiate(m.templateName, &stage->GetTransform());
    if (model) SkinDress::Apply(*model, wornOrSelected(m.kind));
  }
}

LP_REGISTER_COMPONENT(ShopUI, LP_FIELD(ShopUI, turnSpeed), LP_FIELD(ShopUI, startAngle));
LP_REGISTER_METHODS(ShopUI, LP_METHOD(ShopUI, Act), LP_METHOD(ShopUI, Back));
