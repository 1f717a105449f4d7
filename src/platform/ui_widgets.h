// UI widgets on RectTransforms: images (sprite, colour, fill amount), text labels, buttons with
// click handlers, and canvas groups that fade and lock a whole subtree. Only state lives here;
// the renderer draws it and the engine's UI pass delivers clicks.
//   image->fillAmount = 0.5f;
//   button->onClick.push_back([this] { GameStart(); });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/scene_loader.h"

#include <glm/vec2.hpp>
#include <utility>

namespace lp {

enum class FillMethod { Simple, Horizontal, Vertical, Radial360 };
enum class TextAlign { Left, Center, Right };

class Image final : public Component {
 public:
  std::string sprite;  // sprite name under assets ("UI/Lip3"); empty draws a plain rectangle
  Color color = Color::White();
  FillMethod fillMethod = FillMethod::Simple;
  float fillAmount = 1;  // 0 to 1 for filled images
  bool raycastTarget = true;

  void Awake() override;  // marks its rectangle as taking pointer input when raycastTarget
};

class Text final : public Component {
 public:
  std::string text;
  float fontSize = 48;  // reference pixels
  Color color = Color::White();
  TextAlign alignment = TextAlign::Center;
  bool bold = false;
  bool raycastTarget = false;

  void Awake() override;
};

class Button final : public Component {
 public:
  bool interactable = true;
  std::vector<SceneAction> onClickActions;     // wired in scene data
  std::vector<std::function<void()>> onClick;  // added by code

  // Runs the handlers: what a tap that starts and ends on the button does.
  void Click();
  void Awake() override;
};

class CanvasGroup final : public Component {
 public:
  float alpha = 1;             // multiplies every widget below
  bool interactable = true;    // false: buttons below ignore taps
  bool blocksRaycasts = true;  // false: the subtree takes no pointer input

  // The product of the alphas of all groups above a widget (and on its own object).
  static float EffectiveAlpha(const Component& widget);
  static bool AllowsInteraction(const Component& widget);
  static bool BlocksRaycasts(const Component& widget);
};

}  // namespace lp

namespace lp {

// Delivers taps to buttons: a press that starts and ends on the same button clicks it. One per
// scene, like the input module of a UI toolkit; it runs in its Update.
class UIEventSystem final : public Component {
 public:
  void Update() override;

 private:
  Button* ButtonAt(glm::vec2 point) const;
  Weak<Button> pressedByMouse_;
  std::vector<std::pair<int, Weak<Button>>> pressedByFinger_;
};

}  // namespace lp
