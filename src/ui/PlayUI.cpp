// HUD labels, the start screen, and the win and fail panels with their payouts.
#include "ui/PlayUI.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/G.h"
#include "core/GameFlow.h"
#include "core/ToastManager.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/GameHaptics.h"
#include "services/SDKManager.h"
#include "ui/UNlockUI.h"
#include "ui/UiJuice.h"

namespace {

// Accepts null, so callers can pass the Get() of a weak reference whose widget is unset or gone.
void SetActive(lp::Component* c, bool active) {
  if (c) c->Owner().SetActive(active);
}

lp::Transform* ParentOf(const lp::Component* c) { return c ? c->GetTransform().Parent() : nullptr; }

// Searches below `under` but does not test `under` itself. Each child is tested before its own
// subtree, and the first match wins.
lp::SceneObject* FindNamed(lp::Transform& under, std::string_view name) {
  for (lp::Transform* child : under.Children()) {
    if (child->Owner().Name() == name) return &child->Owner();
    if (lp::SceneObject* found = FindNamed(*child, name)) return found;
  }
  return nullptr;
}

// A rewarded-ad button with no ad service behind it could never pay: the panel leaves it out.
void OfferAdButton(lp::SceneObject* panel, std::string_view name) {
  // This only hides the button; it does not show it again if ads become available while the panel
  // is open.
  if (!panel || lp::Ads::Available()) return;
  if (lp::SceneObject* button = FindNamed(panel->GetTransform(), name)) button->SetActive(false);
}

constexpr float kNoThanksDelay = 2;   // seconds after the win before the label fades in
constexpr float kNoThanksFade = 2;    // seconds of its fade; pressable after that
constexpr float kFailPanelDelay = 2;  // seconds between the failure and its panel
constexpr float kNextLevelDelay = 1;  // seconds between the coins' start and the next level

std::string LevelEventName() { return "Level" + std::to_string(GameFlow::CurrentLevel()); }

// Three times the reward, held at the largest amount instead of overflowing.
int32_t TripleOf(int32_t reward) {
  // The product is formed in 64 bits: a reward of 1000000000 gives 3000000000, which does not fit
  // int32_t and is held at 2147483647.
  const int64_t tripled = int64_t{3} * reward;
  return static_cast<int32_t>(std::clamp<int64_t>(tripled, INT32_MIN, INT32_MAX));
}

}  // namespace

// The whole text must be one number. "250" gives 250, while "12a", "1,000", "+5", " 5", an empty
// text and values beyond int32_t are logged and pay 0. A leading minus is accepted, so "-5" gives
// -5.
int32_t ParseReward(const std::string& heart) {
  int32_t value = 0;
  const char* end = heart.data() + heart.size();
  const auto [ptr, ec] = std::from_chars(heart.data(), end, value);
  if (ec != std::errc() || ptr != end || heart.empty()) {
    // The quoted text is cut to 32 characters to keep the log line short.
    lp::Debug::LogError("win panel: reward '" + heart.substr(0, 32) +
                        "' is not a whole number; paying 0");
    return 0;
  }
  return value;
}

void PlayUI::Start() {
  // The pill's resting scale is noted here, before any bounce, because BlowCoinText and
  // CoinArrived pass it to Bounce as the scale to work from.
  if (lp::Transform* pill = ParentOf(coinText.Get())) coinPillScale_ = pill->LocalScale();
  if (lp::SceneObject* button = debugButton.Get()) button->SetActive(G::DebugTools);
}

void PlayUI::UpdateUI(int32_t curLevel) {
  if (coinText) coinText->text = G::FormatNum(G::dc.GetMoney());
  if (levelText) levelText->text = "Level " + std::to_string(curLevel);
}

// Switches from the start screen to the run. The level label goes by way of its parent, so the
// whole header disappears with it, and the progress display takes over.
void PlayUI::HideTip() {
  SetActive(startButton.Get(), false);
  SetActive(tipText.Get(), false);
  if (lp::Transform* header = ParentOf(levelText.Get())) header->Owner().SetActive(false);
  if (progress) progress->SetActive(true);
}

// Without a value the label keeps the text it has and is only shown; an empty string would blank
// it.
void PlayUI::ShowTip(const std::optional<std::string>& v) {
  if (!tipText) return;
  if (v) tipText->text = *v;
  tipText->Owner().SetActive(true);
}

void PlayUI::SetProgressUI(float value) {
  if (progressui) progressui->fillAmount = value;
}

void PlayUI::HideProgress() {
  if (progress) progress->SetActive(false);
}

void PlayUI::ShowNextButton() { SetActive(nextButton.Get(), true); }
void PlayUI::HideNextButton() { SetActive(nextButton.Get(), false); }

// The button sits on the label's parent, not on the label. Null when the label is unset, has no
// parent, or the parent carries no button.
lp::Button* PlayUI::NoThanksButton() const {
  lp::Transform* parent = ParentOf(nothankTxt.Get());
  return parent ? parent->Owner().GetComponent<lp::Button>() : nullptr;
}

// Opens the win panel and stores the reward that both payout buttons read later; nothing is paid
// here. The "no thanks" choice is locked and then handed to a delayed RevealNoThanks, so without a
// live GameFlow it stays locked.
void PlayUI::WinUI(const std::string& heart) {
  lastReward = heart;
  if (unlockui) unlockui->SetActive(false);
  if (winUI) winUI->SetActive(true);
  OfferAdButton(winUI.Get(), "TripleButton");
  if (WinText) WinText->text = heart;
  m_iReward = ParseReward(heart);
  RecordResult(lp::LevelOutcome::Won);
  GameHaptics::Play(lp::HapticType::Success);
  PlayGameSound(Sound::kWin);
  // The choice to skip the ad waits: hidden and locked until its reveal has ended, whatever
  // state the scene left it in.
  if (lp::Text* label = nothankTxt.Get()) {
    // A fade still running from an earlier call would write its own alpha over the 0 set below.
    lp::Tweens::KillTweensOf(*label);
    label->color.a = 0;
  }
  if (lp::Button* button = NoThanksButton()) button->interactable = false;
  // The delayed action may run after this HUD is destroyed, so it holds a weak reference and does
  // nothing if the HUD is gone.
  lp::Weak<PlayUI> self = this;
  if (GameFlow* flow = GameFlow::Live())
    flow->DelayAction(kNoThanksDelay, [self] {
      if (PlayUI* ui = self.Get()) ui->RevealNoThanks();
    });
}

// Fades the label in and unlocks its button when the fade ends. With a 2 second delay and a 2
// second fade, the button can be pressed about 4 seconds after the win. The target is the label's
// present colour with alpha 1, so its hue does not change.
void PlayUI::RevealNoThanks() {
  lp::Text* label = nothankTxt.Get();
  if (!label) return;
  lp::Weak<lp::Text> weakLabel = label;
  lp::Color shown = label->color;
  shown.a = 1;
  lp::Weak<PlayUI> self = this;
  lp::Tweens::ColorTo(
      weakLabel, [weakLabel] { return weakLabel ? weakLabel->color : lp::Color::Clear(); },
      [weakLabel](lp::Color c) {
        if (lp::Text* l = weakLabel.Get()) l->color = c;
      },
      shown, kNoThanksFade)
      .OnComplete([self] {
        PlayUI* ui = self.Get();
        // The triple reward may have been taken during the fade. LockWinPanel has then disabled
        // this button, and unlocking it here would undo that.
        if (!ui || ui->payoutStarted_) return;
        if (lp::Button* button = ui->NoThanksButton()) button->interactable = true;
      });
}

void PlayUI::RecordResult(lp::LevelOutcome outcome) {
  // The fail sequence starts once per infected member; a level has one result.
  if (resultRecorded_) return;
  // The first outcome stands: a failure reported after a win is not logged, nor a win after a
  // failure.
  resultRecorded_ = true;
  SDKManager::LogLevelResult(outcome, GameFlow::CurrentLevel());
}

// Prepares the unlock panel's image and text, then continues as an ordinary win. A missing panel
// or component skips only the preparation; the win still goes through.
void PlayUI::UnlockUITrue(const std::string& heart) {
  if (lp::SceneObject* panel = unlockui.Get()) {
    if (UNlockUI* unlock = panel->GetComponent<UNlockUI>()) {
      unlock->initimg();
      if (unlock->text) unlock->text->text = heart;
    } else {
      lp::Debug::LogError("the unlock panel carries no UNlockUI");
    }
  }
  WinUI(heart);
}

// May be called several times in one run. Each call is counted, plays the haptic and starts its
// own waitfail, while RecordResult lets just the first one through to the log.
void PlayUI::FailUI() {
  ++failCalls;
  RecordResult(lp::LevelOutcome::Lost);
  GameHaptics::Play(lp::HapticType::Failure);
  StartRoutine(waitfail(), "waitfail");
}

lp::Routine PlayUI::waitfail() {
  co_await lp::WaitForSeconds(kFailPanelDelay);
  // Each infected member at the finish fails the run again; the panel opens, and sounds, once.
  const bool shown = failUI && failUI->ActiveSelf();
  if (failUI) failUI->SetActive(true);
  if (!shown) PlayGameSound(Sound::kFail);
  OfferAdButton(failUI.Get(), "SkipButton");
}

// Disables every button below the win panel so that nothing can be pressed while the coins fly.
// The "no thanks" button is handled separately because it is found through its label and need not
// lie under winUI.
void PlayUI::LockWinPanel() {
  if (lp::SceneObject* panel = winUI.Get())
    for (lp::Button* button : panel->GetComponentsInChildren<lp::Button>(true))
      button->interactable = false;
  if (lp::Button* button = NoThanksButton()) button->interactable = false;
}

// Where flying coins should land: the money icon, or the HUD's own position when no icon is set.
glm::vec3 PlayUI::CollectMoneyPosition() const {
  if (moneyIcon) return moneyIcon->GetTransform().Position();
  return GetTransform().Position();
}

glm::vec3 PlayUI::RewardStartPosition() const {
  if (WinText) return WinText->GetTransform().Position();
  return GetTransform().Position();
}

// An animator that is still disabled is switched on instead of being triggered; later calls send
// the "Blow" trigger. The pill bounces either way.
void PlayUI::BlowCoinText() {
  if (lp::Animator* anim = coinTextAnim.Get()) {
    if (anim->Enabled())
      anim->SetTrigger("Blow");
    else
      anim->SetEnabled(true);
  }
  if (lp::Transform* pill = ParentOf(coinText.Get())) Bounce(*pill, coinPillScale_, 0.2f, 0.35f);
}

// Shows the amount passed in, not the balance in G::dc, so the label can count up coin by coin.
// Its bounce is smaller and shorter than BlowCoinText's, since arrivals can follow each other
// closely.
void PlayUI::CoinArrived(int32_t shownMoney) {
  if (coinText) coinText->text = G::FormatNum(shownMoney);
  if (lp::Transform* pill = ParentOf(coinText.Get())) Bounce(*pill, coinPillScale_, 0.12f, 0.18f);
  PlayGameSound(Sound::kCoin);
}

void PlayUI::settingUITF(bool tf) {
  // Both the flow and `tf` are tested, so ShowSettings runs on opening only; closing just hides
  // the panel.
  if (GameFlow* flow = GameFlow::Live(); tf && flow) flow->ShowSettings();
  if (settingUI) settingUI->SetActive(tf);
}

void PlayUI::debugUITrue(bool tf) {
  if (debugUI) debugUI->SetActive(tf);
}

void PlayUI::TripleAdButton() {
  // Once the coins fly the level is paid: a rewarded ad now would pay nothing.
  if (payoutStarted_) return;
  PlayTapSound();
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->showRewardedVideo("AdTriple_Reward");
  // One pending reward however often the button is pressed. A reward that arrives after this
  // HUD's scene is gone pays nothing: the level it was for is over.
  AdsManager::successCallback.clear();
  lp::Weak<PlayUI> self = this;
  // The reward is read when the callback runs, not when the button is pressed. A reward of 250
  // pays 750 but asks for 25 coins, because the count comes from the plain reward.
  AdsManager::successCallback.push_back([self] {
    PlayUI* ui = self.Get();
    if (!ui) return;
    ui->StartRoutine(
        ui->StartFlyCoins(TripleOf(ui->m_iReward), ui->m_iReward / 10, ui->RewardStartPosition()),
        "StartFlyCoins");
  });
  SDKManager::LogComplete(LevelEventName());
}

// Collects the plain reward. The coin count is an integer division, so 57 gives 5 coins and a
// reward below 10 gives 0, while the full amount is still passed on. The payout does not wait for
// the interstitial.
void PlayUI::NoThank() {
  if (payoutStarted_) return;
  PlayTapSound();
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->showInterstitialVideo("Next_Interstitial");
  StartRoutine(StartFlyCoins(m_iReward, m_iReward / 10, RewardStartPosition()), "StartFlyCoins");
}

// The one path by which the win panel pays, shared by both buttons. The parameters are taken by
// value, so they live in the coroutine's own frame across the wait.
lp::Routine PlayUI::StartFlyCoins(int32_t amount, int32_t count, glm::vec3 startPos) {
  // A second press, or a reward arriving after the plain collect, must not pay again.
  if (payoutStarted_) {
    lp::Debug::Log("win panel: the reward was already taken");
    co_return;
  }
  // Set before the wait, so a second routine started within that second finds it and stops.
  // RevealNoThanks and the two button handlers read it as well.
  payoutStarted_ = true;
  LockWinPanel();
  if (GameFlow* flow = GameFlow::Live()) flow->FlyCoins(amount, count, startPos);
  co_await lp::WaitForSeconds(kNextLevelDelay);
  // The live flow is looked up again, since the one used before the wait may be gone by now.
  if (GameFlow* flow = GameFlow::Live()) flow->NextLevel();
}

// Skips the failed level in return for a rewarded ad; no coins are paid. Clearing the callbacks
// first means that repeated presses leave one pending skip, not several.
void PlayUI::FailNextButton() {
  PlayTapSound();
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->showRewardedVideo("AdFail_Next");
  AdsManager::successCallback.clear();
  // The level is noted at the press and compared when the reward arrives. If the player has
  // retried or moved on meanwhile, the late reward must not skip the level now being played.
  const GameFlow::LevelHandle level = GameFlow::CurrentLevelHandle();
  AdsManager::successCallback.push_back([level] {
    GameFlow* flow = GameFlow::Live();
    if (flow && GameFlow::IsCurrent(level)) flow->NextLevel();
  });
  SDKManager::LogComplete(LevelEventName());
}

// Reloads at once, whether or not an ad was shown; no callback is involved.
void PlayUI::FailRetry() {
  PlayTapSound();
  if (AdsManager* ads = AdsManager::Instance.Get())
    ads->showInterstitialVideo("FailRetry_Interstitial");
  if (GameFlow* flow = GameFlow::Live()) flow->ReloadLevel();
}

void PlayUI::TestFlyMoney() {
  PlayTapSound();
  // The coin count follows the random amount: 120 flies as 12 coins, starting from the HUD's own
  // position.
  const int32_t amount = lp::Random::Range(50, 200);
  if (GameFlow* flow = GameFlow::Live())
    flow->FlyCoins(amount, amount / 10, GetTransform().Position());
}

lp::Routine PlayUI::waitMoney() {
  co_await lp::WaitForSeconds(0);
  TestFlyMoney();
}

void PlayUI::TestToast() {
  PlayTapSound();
  ToastManager::Show("This is a test toast!", 1);
}

namespace {
// A registered method takes only the component, so the argument is fixed at compile time and
// spelled out in the name. Value is a template parameter, so the lambda needs no capture.
template <bool Value>
lp::MethodEntry SettingsMethod() {
  return {Value ? "settingUITF(true)" : "settingUITF(false)",
          [](lp::Component& c) { static_cast<PlayUI&>(c).settingUITF(Value); }};
}
template <bool Value>
lp::MethodEntry DebugMethod() {
  return {Value ? "debugUITrue(true)" : "debugUITrue(false)",
          [](lp::Component& c) { static_cast<PlayUI&>(c).debugUITrue(Value); }};
}
}  // namespace

LP_REGISTER_COMPONENT(PlayUI, LP_FIELD(PlayUI, tipText), LP_FIELD(PlayUI, coinText),
                      LP_FIELD(PlayUI, levelText), LP_FIELD(PlayUI, WinText),
                      LP_FIELD(PlayUI, nothankTxt), LP_FIELD(PlayUI, moneyIcon),
                      LP_FIELD(PlayUI, nextButton), LP_FIELD(PlayUI, startButton),
                      LP_FIELD(PlayUI, coinTextAnim), LP_FIELD(PlayUI, rockerPanel),
                      LP_FIELD(PlayUI, settingUI), LP_FIELD(PlayUI, debugUI),
                      LP_FIELD(PlayUI, debugButton), LP_FIELD(PlayUI, winUI),
                      LP_FIELD(PlayUI, failUI), LP_FIELD(PlayUI, progress),
                      LP_FIELD(PlayUI, unlockui), LP_FIELD(PlayUI, progressui));
// settingUITF and debugUITrue take a bool, so each is entered twice, once per value, through the
// templates above. The other handlers have no parameters and are registered directly.
LP_REGISTER_METHODS(PlayUI, LP_METHOD(PlayUI, TripleAdButton), LP_METHOD(PlayUI, NoThank),
                    LP_METHOD(PlayUI, FailNextButton), LP_METHOD(PlayUI, FailRetry),
                    LP_METHOD(PlayUI, TestFlyMoney), LP_METHOD(PlayUI, TestToast),
                    LP_METHOD(PlayUI, ShowNextButton), LP_METHOD(PlayUI, HideNextButton),
                    SettingsMethod<true>(), SettingsMethod<false>(), DebugMethod<true>(),
                    DebugMethod<false>());
