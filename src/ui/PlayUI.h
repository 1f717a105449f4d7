// The play scene's screen: the heads-up display during a run (money, level, start hint,
// progress bar, joystick). The win and fail panels join it with the result screens.
#pragma once

#include <optional>
#include <string>

#include "core/RockerPanel.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"

class PlayUI : public lp::Component {
 public:
  lp::Weak<lp::Text> tipText;    // start hint shown before the run
  lp::Weak<lp::Text> coinText;   // money counter
  lp::Weak<lp::Text> levelText;  // level caption; its parent is the level header group
  lp::Weak<lp::Button> startButton;
  lp::Weak<RockerPanel> rockerPanel;   // joystick visual, moved by the input callbacks
  lp::Weak<lp::SceneObject> progress;  // progress bar group, shown when the run starts
  lp::Weak<lp::Image> progressui;      // fill of the progress bar, written every frame of the run
  lp::Weak<lp::SceneObject> winUI;     // the win panel; no automatic interstitial while shown
  lp::Weak<lp::SceneObject> failUI;    // the fail panel; likewise

  void UpdateUI(int32_t curLevel);  // coin and level labels
  void HideTip();                   // start controls away, progress bar in
  void ShowTip(const std::optional<std::string>& v);
  void SetProgressUI(float value);

  // Result hand-over from the finales and the flow controller. `heart` is the reward as
  // decimal text.
  void WinUI(const std::string& heart);
  void UnlockUITrue(const std::string& heart);
  void FailUI();
  std::optional<std::string> lastReward;  // what the last win hand-over was given
  int failCalls = 0;
};
