// The unlock panel of the early levels: the lip picture of the level just won and the reward.
#pragma once

#include "platform/component.h"
#include "platform/object.h"
#include "platform/ui_widgets.h"

class UNlockUI : public lp::Component {
 public:
  lp::Weak<lp::Text> text;       // the amount shown
  lp::Weak<lp::Image> lipimg;    // the lip picture
  lp::Weak<lp::Image> lipimgbg;  // background copy of the same picture

  void initimg();  // loads "UI/Lip<level>" into both images
  void win();      // opens the win panel with the amount shown here
};
