// A result panel with a retry action; its buttons are wired in the scene.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"

class ResultUI : public lp::Component {
 public:
  lp::Weak<lp::Button> retryButton;
  lp::Weak<lp::Button> continueButton;

  void ShowResult();  // shows this panel
  void Retry();       // tap sound, then the level again
};
