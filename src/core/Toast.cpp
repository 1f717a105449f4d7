// The toast's message sequence: fade in, hold, fade out, colour restored, hidden.
#include "core/Toast.h"

#include <algorithm>

#include "platform/game_time.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"

void Toast::ShowToast(const std::string& text, float duration) {
  // A message cut off never reaches its own restore step; restore here so the next one
  // remembers the label's real colour, not whatever the cut-off message left.
  if (showing_) {
    StopRoutine("showToastCOR");
    StopRoutine("fadeInAndOut");
    RestoreColour();
  }
  Owner().SetActive(true);
  StartRoutine(showToastCOR(text, duration), "showToastCOR");
}

void Toast::RestoreColour() {
  if (lp::Text* label = toastText.Get()) label->color = rememberedColour_;
  showing_ = false;
}

lp::Routine Toast::showToastCOR(std::string text, float duration) {
  if (lp::Text* label = toastText.Get()) {
    rememberedColour_ = label->color;
    label->text = text;
  }
  showing_ = true;
  StartRoutine(fadeInAndOut(true, fadeDuration), "fadeInAndOut");
  co_await lp::WaitUntil([this] { return !fadeRunning_; });
  float counter = 0;
  while (counter < duration) {
    counter += lp::Time::DeltaTime();
    co_await lp::NextFrame();
  }
  StartRoutine(fadeInAndOut(false, fadeDuration), "fadeInAndOut");
  co_await lp::WaitUntil([this] { return !fadeRunning_; });
  RestoreColour();
  Owner().SetActive(false);
}

lp::Routine Toast::fadeInAndOut(bool fadeIn, float duration) {
  fadeRunning_ = true;
  const float from = fadeIn ? 0.0f : 1.0f;
  const float to = fadeIn ? 1.0f : 0.0f;
  float counter = 0;
  while (counter < duration) {
    counter += lp::Time::DeltaTime();
    const float t = std::clamp(counter / duration, 0.0f, 1.0f);
    if (lp::CanvasGroup* group = cg.Get()) group->alpha = from + (to - from) * t;
    co_await lp::NextFrame();
  }
  if (lp::CanvasGroup* group = cg.Get()) group->alpha = to;
  fadeRunning_ = false;
}

LP_REGISTER_COMPONENT(Toast, LP_FIELD(Toast, fadeDuration), LP_FIELD(Toast, cg),
                      LP_FIELD(Toast, toastText));
