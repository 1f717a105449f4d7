// The debug panel: steps the stored level up or down and reloads the level to play it.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"

class DebugUI : public lp::Component {
 public:
  lp::Weak<lp::Text> Selecttext;  // the panel's level caption

  void Start() override;
  void PrelevelBtn();
  void NextlevelBtn();
  void OKbtn();

 private:
  void ShowCaption();
};
