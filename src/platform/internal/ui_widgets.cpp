// Widget state, canvas-group inheritance and tap delivery.
#include "platform/ui_widgets.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene_object.h"
#include "platform/ui_rect.h"

namespace lp {

namespace {
// Only ever sets the flag: with takesInput false an existing raycastTarget stays as it is, so an
// Image and a Button on one object can wake in either order.
void MarkHitArea(Component& widget, bool takesInput) {
  if (!takesInput) return;
  if (auto* rect = widget.GetComponent<RectTransform>()) rect->raycastTarget = true;
}

// Visits the enabled groups from the widget's own object up to the root. A disabled group is
// skipped, but the walk goes on past it.
template <class F>
void ForEachGroupAbove(const Component& widget, F&& visit) {
  for (const Transform* t = &widget.GetTransform(); t; t = t->Parent())
    if (const CanvasGroup* group = t->Owner().GetComponent<CanvasGroup>())
      if (group->Enabled()) visit(*group);
}
}  // namespace

void Image::Awake() { MarkHitArea(*this, raycastTarget); }
void Text::Awake() { MarkHitArea(*this, raycastTarget); }
void Button::Awake() { MarkHitArea(*this, true); }

void Button::Click() {
  // Tested here rather than in ButtonAt, so a button that is not interactable still takes the tap
  // from whatever lies beneath it and then does nothing.
  if (!interactable || !CanvasGroup::AllowsInteraction(*this)) return;
  // Copy: a handler may load a scene or change the handlers.
  const auto actions = onClickActions;
  const auto handlers = onClick;
  for (const SceneAction& action : actions) action.Invoke();
  for (const auto& handler : handlers)
    if (handler) handler();
}

// Alphas multiply: a group at 0.5 inside another at 0.5 gives 0.25. With no group above, the
// result is 1.
float CanvasGroup::EffectiveAlpha(const Component& widget) {
  float alpha = 1;
  ForEachGroupAbove(widget, [&](const CanvasGroup& g) { alpha *= g.alpha; });
  return alpha;
}

// One enabled group that refuses is enough; a group nested inside it cannot allow interaction
// again.
bool CanvasGroup::AllowsInteraction(const Component& widget) {
  bool allowed = true;
  ForEachGroupAbove(widget, [&](const CanvasGroup& g) { allowed = allowed && g.interactable; });
  return allowed;
}

bool CanvasGroup::BlocksRaycasts(const Component& widget) {
  bool blocks = true;
  ForEachGroupAbove(widget, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
  return blocks;
}

Button* UIEventSystem::ButtonAt(glm::vec2 point) const {
  // The last button in tree order is drawn on top, so it takes the tap.
  Button* hit = nullptr;
  // No early exit: each later match replaces the earlier one, and null is left when nothing
  // matches.
  for (SceneObject* root : Engine::Get().Roots())
    for (Button* button : root->GetComponentsInChildren<Button>()) {
      auto* rect = button->GetComponent<RectTransform>();
      if (button->Enabled() && rect && rect->ContainsScreenPoint(point) &&
          CanvasGroup::BlocksRaycasts(*button))
        hit = button;
    }
  return hit;
}

void UIEventSystem::Update() {
  const InputState& input = Engine::Get().Input();
  for (const Touch& touch : input.Touches()) {
    auto pressed = std::find_if(pressedByFinger_.begin(), pressedByFinger_.end(),
                                [&](const auto& p) { return p.first == touch.fingerId; });
    if (touch.phase == TouchPhase::Began) {
      if (Button* b = ButtonAt(touch.position)) pressedByFinger_.push_back({touch.fingerId, b});
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      // This finger went down on no button, so its release clicks nothing.
      if (pressed == pressedByFinger_.end()) continue;
      // Copied out before the erase invalidates the iterator. The weak handle reads as null if the
      // button was destroyed while the finger was down.
      Weak<Button> button = pressed->second;
      pressedByFinger_.erase(pressed);
      // Press and release must find the same button: sliding from one to another clicks neither. A
      // canceled touch only forgets its press.
      if (touch.phase == TouchPhase::Ended && button && ButtonAt(touch.position) == button.Get())
        button->Click();
    }
  }
  // The mouse counts only in frames without touches, so one press reported both ways is not
  // clicked twice in a frame.
  if (input.Touches().empty()) {
    // Handled before the release, so a press and release within one frame still click. A press on
    // empty space stores null.
    if (input.MouseDownThisFrame(0)) pressedByMouse_ = ButtonAt(input.MousePosition());
    if (input.MouseUpThisFrame(0)) {
      Weak<Button> button = pressedByMouse_;
      pressedByMouse_.Reset();
      if (button && ButtonAt(input.MousePosition()) == button.Get()) button->Click();
    }
  }
}

LP_REGISTER_COMPONENT(Image, LP_FIELD(Image, sprite), LP_FIELD(Image, color),
                      LP_FIELD(Image, fillMethod), LP_FIELD(Image, fillAmount),
                      LP_FIELD(Image, raycastTarget));
LP_REGISTER_COMPONENT(Text, LP_FIELD(Text, text), LP_FIELD(Text, fontSize), LP_FIELD(Text, color),
                      LP_FIELD(Text, alignment), LP_FIELD(Text, bold),
                      LP_FIELD(Text, raycastTarget));
// onClick is not among the registered fields; onClickActions is.
LP_REGISTER_COMPONENT(Button, LP_FIELD(Button, interactable), LP_FIELD(Button, onClickActions));
LP_REGISTER_COMPONENT(CanvasGroup, LP_FIELD(CanvasGroup, alpha),
                      LP_FIELD(CanvasGroup, interactable), LP_FIELD(CanvasGroup, blocksRaycasts));
LP_REGISTER_COMPONENT(UIEventSystem);

}  // namespace lp
