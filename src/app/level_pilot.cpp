// Finding a panel's button by the method it calls, and pressing it when a player could.
#include "app/level_pilot.h"

#include <string_view>

#include "platform/scene_loader.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"
#include "ui/PlayUI.h"

namespace lipchain {
namespace {

constexpr int kSettleFrames = 30;  // half a second, longer than a panel's pop-in

// The button of a panel that calls `method`, whatever the panel's layout.
lp::Button* ButtonCalling(lp::SceneObject* panel, std::string_view method) {
  if (!panel) return nullptr;
  for (lp::Button* button : panel->GetComponentsInChildren<lp::Button>())
    for (const lp::SceneAction& action : button->onClickActions)
      if (action.method == method) return button;
  return nullptr;
}

bool Pressable(const lp::Button& button) {
  return button.Owner().ActiveInHierarchy() && button.Enabled() && button.interactable &&
         lp::CanvasGroup::AllowsInteraction(button);
}

glm::vec2 CentreOf(const lp::Button& button) {
  const lp::RectTransform* rect = button.GetComponent<lp::RectTransform>();
  if (!rect) return glm::vec2(button.GetTransform().Position());
  const lp::UiRect r = rect->Rect();
  return glm::vec2(
      button.GetTransform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f}));
}

// The button that a choice presses, once its panel shows it pressable.
lp::Button* ChosenButton(const PlayUI& ui, const std::string& choice) {
  if (choice == "reward") return ButtonCalling(ui.winUI.Get(), "NoThank");
  if (choice == "triple") return ButtonCalling(ui.winUI.Get(), "TripleAdButton");
  if (choice == "retry") return ButtonCalling(ui.failUI.Get(), "FailRetry");
  if (choice == "skip") return ButtonCalling(ui.failUI.Get(), "FailNextButton");
  return nullptr;
}

}  // namespace

const char* PhaseName(GamePhase phase) {
  switch (phase) {
    case GamePhase::Prepare:
      return "Prepare";
    case GamePhase::Start:
      return "Start";
    case GamePhase::Play:
      return "Play";
    case GamePhase::GameOver:
      return "GameOver";
    case GamePhase::DoNothing:
      return "DoNothing";
  }
  return "?";
}

const char* ResultShown(const PlayUI& ui) {
  if (ui.winUI && ui.winUI->ActiveInHierarchy()) return "win";
  if (ui.failUI && ui.failUI->ActiveInHierarchy()) return "fail";
  return nullptr;
}

std::string ChoiceFor(const std::string& take, bool bot, const PlayUI& ui) {
  if (!take.empty() || !bot) return take;
  const char* shown = ResultShown(ui);
  if (shown == nullptr) return "";
  return std::string(shown) == "fail" ? "retry" : "reward";
}

bool PanelPresser::Step(const PlayUI& ui, const std::string& choice, TapScript& taps) {
  if (choice.empty() || took_ || taps.Busy()) return false;
  const lp::Button* button = ChosenButton(ui, choice);
  pressableFrames_ = button && Pressable(*button) ? pressableFrames_ + 1 : 0;
  // A panel pops in: a finger aims once it has come to rest, as a player's would.
  if (pressableFrames_ <= kSettleFrames) return false;
  taps.TapNow(CentreOf(*button));
  took_ = true;
  return true;
}

}  // namespace lipchain
