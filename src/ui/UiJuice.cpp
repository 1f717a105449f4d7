// Pressed state, pop-in and bounce.
#include "ui/UiJuice.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/game_time.h"
#include "platform/input.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/tween.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"

// Moves UI transforms around a resting value and computes each new value from that rest, so
// repeated motions don't add up. The components record their rest in Awake; ButtonPress then polls
// the input each frame, DragHint follows the elapsed time, and PanelPop and Bounce leave the
// motion to tweens. The pop is shaped by EaseOutBack, which runs from 0 to 1 and passes above 1 on
// the way: at t = 0.5, u is -0.5 and the result is about 1 - 0.338 + 0.425 = 1.088.
float EaseOutBack(float t) {
  constexpr float c1 = 1.70158f;
  constexpr float c3 = c1 + 1;
  const float u = std::clamp(t, 0.0f, 1.0f) - 1;
  return 1 + c3 * u * u * u + c1 * u * u;
}

void ButtonPress::Awake() { restScale_ = GetTransform().LocalScale(); }

bool ButtonPress::Pressable() const {
  const lp::Button* button = GetComponent<lp::Button>();
  return button && button->Enabled() && button->interactable &&
         lp::CanvasGroup::AllowsInteraction(*button);
}

void ButtonPress::SetPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  GetTransform().SetLocalScale(pressed ? restScale_ * pressedScale : restScale_);
}

void ButtonPress::Update() {
  const lp::RectTransform* rect = GetComponent<lp::RectTransform>();
  if (!rect) return;
  const lp::InputState& input = lp::Engine::Get().Input();
  for (const lp::Touch& touch : input.Touches()) {
    // The first finger to land owns the press. Its release is matched by id and not by position,
    // so lifting it outside the button still ends the press.
    if (touch.phase == lp::TouchPhase::Began && !pressed_ && Pressable() &&
        rect->ContainsScreenPoint(touch.position)) {
      finger_ = touch.fingerId;
      SetPressed(true);
    } else if (pressed_ && touch.fingerId == finger_ &&
               (touch.phase == lp::TouchPhase::Ended || touch.phase == lp::TouchPhase::Canceled)) {
      SetPressed(false);
    }
  }
  if (input.Touches().empty()) {
    if (input.MouseDownThisFrame(0) && !pressed_ && Pressable() &&
        rect->ContainsScreenPoint(input.MousePosition())) {
      finger_ = -1;
      SetPressed(true);
    }
    // The -1 check keeps a mouse release from ending a press that a finger owns.
    if (input.MouseUpThisFrame(0) && pressed_ && finger_ == -1) SetPressed(false);
  }
}

// A button hidden while held would otherwise stay shrunk, as its Update no longer sees the
// release.
void ButtonPress::OnDisable() { SetPressed(false); }

void PanelPop::Awake() { restScale_ = GetTransform().LocalScale(); }

void PanelPop::OnEnable() {
  lp::Transform& t = GetTransform();
  // A pop left over from an earlier opening would keep writing the scale against the new one.
  lp::Tweens::KillTweensOf(*this);
  t.SetLocalScale(restScale_ * fromScale);
  lp::Weak<PanelPop> self = this;
  const float from = fromScale;
  const glm::vec3 rest = restScale_;
  lp::Tweens::Float(
      self, [] { return 0.0f; },
      [self, from, rest](float k) {
        if (PanelPop* pop = self.Get())
          pop->GetTransform().SetLocalScale(rest * (from + (1 - from) * EaseOutBack(k)));
      },
      1.0f, duration)
      .SetEase(lp::Ease::Linear);
}

void Bounce(lp::Transform& t, const glm::vec3& rest, float amount, float duration) {
  lp::Tweens::KillTweensOf(t.Owner());
  t.SetLocalScale(rest);
  lp::SequenceHandle s = lp::Tweens::NewSequence();
  s.Append(lp::Tweens::Scale(t, rest * (1 + amount), duration * 0.4f))
      .Append(lp::Tweens::Scale(t, rest, duration * 0.6f).SetEase(lp::Ease::OutElastic));
  s.SetLink(&t.Owner());
}

void DragHint::Awake() { rest_ = GetTransform().LocalPosition(); }

void DragHint::Update() {
  time_ += lp::Time::DeltaTime();
  // One period is a full turn: at 1.6 s the farthest point comes after 0.4 s. The lower bound of
  // 0.1 prevents a division by zero.
  const float phase = 6.2831853f * time_ / std::max(0.1f, period);
  GetTransform().SetLocalPosition(rest_ + glm::vec3(swing * std::sin(phase), 0, 0));
}

LP_REGISTER_COMPONENT(ButtonPress, LP_FIELD(ButtonPress, pressedScale));
LP_REGISTER_COMPONENT(DragHint, LP_FIELD(DragHint, swing), LP_FIELD(DragHint, period));
LP_REGISTER_COMPONENT(PanelPop, LP_FIELD(PanelPop, fromScale), LP_FIELD(PanelPop, duration));
