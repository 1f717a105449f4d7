// The one toast of a scene: a short message that fades in, stays and fades out. A new message
// ends the one on show and takes its place, so the text colour it started from is restored.
#pragma once

#include <string>

#include "platform/color.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/ui_widgets.h"

class Toast : public lp::Component {
 public:
  float fadeDuration = 0.2f;     // seconds of the fade in and of the fade out
  lp::Weak<lp::CanvasGroup> cg;  // its alpha is what fades
  lp::Weak<lp::Text> toastText;  // the message

  void ShowToast(const std::string& text, float duration);
  bool Showing() const { return showing_; }

 private:
  lp::Routine showToastCOR(std::string text, float duration);
  lp::Routine fadeInAndOut(bool fadeIn, float duration);
  void RestoreColour();

  bool showing_ = false;  // a message runs and has not restored its colour yet
  bool fadeRunning_ = false;
  lp::Color rememberedColour_;
};
