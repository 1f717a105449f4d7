// The play scene's screen: the heads-up display during a run (money, level, start hint,
// progress bar, joystick) and the two end-of-level panels. The win panel pays the level's
// reward once, or three times after a rewarded ad; the fail panel retries the level or skips it
// after a rewarded ad. It decides nothing about the game: the flow controller and the finales
// tell it what happened, and its buttons call back into them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "core/RockerPanel.h"
#include "platform/analytics.h"
#include "platform/animation.h"
#include "platform/component.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/ui_widgets.h"

class PlayUI : public lp::Component {
 public:
  lp::Weak<lp::Text> tipText;     // start hint shown before the run
  lp::Weak<lp::Text> coinText;    // money counter
  lp::Weak<lp::Text> levelText;   // level caption; its parent is the level header group
  lp::Weak<lp::Text> WinText;     // reward on the win panel; paid coins start flying here
  lp::Weak<lp::Text> nothankTxt;  // no-thanks label; its parent carries the NoThank button
  lp::Weak<lp::Image> moneyIcon;  // coin icon of the HUD; flying coins land on it
  lp::Weak<lp::Button> nextButton;
  lp::Weak<lp::Button> startButton;
  lp::Weak<lp::Animator> coinTextAnim;  // the money counter's pop, trigger "Blow"
  lp::Weak<RockerPanel> rockerPanel;    // joystick visual, moved by the input callbacks
  lp::Weak<lp::SceneObject> settingUI;
  lp::Weak<lp::SceneObject> debugUI;
  lp::Weak<lp::SceneObject> debugButton;  // opens debugUI; shown only with the debug tools on
  lp::Weak<lp::SceneObject> winUI;
  lp::Weak<lp::SceneObject> failUI;
  lp::Weak<lp::SceneObject> progress;  // progress bar group, shown when the run starts
  lp::Weak<lp::SceneObject> unlockui;  // carries an UNlockUI
  lp::Weak<lp::Image> progressui;      // fill of the progress bar, written every frame of the run
  int32_t m_iReward = 0;               // base reward of the level just won

  void Start() override;

  void UpdateUI(int32_t curLevel);  // coin and level labels
  void HideTip();                   // start controls away, progress bar in
  void ShowTip(const std::optional<std::string>& v);
  void SetProgressUI(float value);
  void HideProgress();  // at the finish: the finale's show needs the top of the screen
  void ShowNextButton();
  void HideNextButton();

  // Result hand-over from the finales and the flow controller. `heart` is the reward as
  // decimal text.
  void WinUI(const std::string& heart);
  void UnlockUITrue(const std::string& heart);
  void FailUI();

  glm::vec3 CollectMoneyPosition() const;
  void BlowCoinText();
  // One coin of a flight has landed: the counter shows `shownMoney`, bounces and clicks.
  void CoinArrived(int32_t shownMoney);
  void settingUITF(bool tf);
  void debugUITrue(bool tf);

  // Buttons of the two panels.
  void TripleAdButton();
  void NoThank();
  void FailNextButton();
  void FailRetry();

  // Debug hooks, bound in the scene only.
  void TestFlyMoney();
  void TestToast();
  void TestHapticsFeedback(float /*intensity*/) {}

  // True once this level's reward has started to fly: nothing pays a second time.
  bool RewardTaken() const { return payoutStarted_; }

  std::optional<std::string> lastReward;  // what the last win hand-over was given
  int failCalls = 0;                      // how often the fail sequence was started

 private:
  lp::Routine waitfail();
  lp::Routine StartFlyCoins(int32_t amount, int32_t count, glm::vec3 startPos);
  lp::Routine waitMoney();
  void RevealNoThanks();
  void LockWinPanel();  // every button of the win panel, once the payout has begun
  glm::vec3 RewardStartPosition() const;
  lp::Button* NoThanksButton() const;
  void RecordResult(lp::LevelOutcome outcome);

  bool payoutStarted_ = false;
  bool resultRecorded_ = false;  // this level's win or loss went to the game's own record
  glm::vec3 coinPillScale_{1.0f};
};

// The reward text as a number: a decimal 32-bit integer, or 0 (logged) for anything else.
int32_t ParseReward(const std::string& heart);
