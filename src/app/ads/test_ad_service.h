// The built-in test ad service: behaves like a real ad network so every ad path of the game can
// be played. Loads complete after a latency (of the time ticked into the service, so faster
// than real time runs agree with a player's); events are delivered by TimedEvents, from its own
// thread (or, like in a browser, on the frame thread inside Tick); a show puts a full-screen test
// ad on screen with a countdown, then a close button; a rewarded ad pays only when watched to the
// end; the ad can be clicked. Consent: a consent dialog and an authorisation screen, answered by
// the player, the answer kept in a small file.
//   TestAdService ads({.fill = AdFill::NoFill});
//   lp::Ads::SetService(&ads);
//   each frame: ads.Tick(dt); overlay drawn from ads.CurrentScreen()
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/ads/timed_events.h"
#include "platform/ads.h"

namespace lipchain {

enum class AdFill {
  Fill,      // every load fills
  NoFill,    // every load fails with "no fill"
  FailShow,  // loads fill, every show fails
  Slow,      // loads fill after a long latency
};

// Who answers the screens.
enum class ScreenPolicy {
  Interactive,  // the player, through Press()
  Auto,         // nobody is watching: ads run to the end and close, consent screens go away
                // unanswered (headless runs)
  Hold,         // screens stay as they are (screenshots)
};

struct TestAdConfig {
  AdFill fill = AdFill::Fill;
  bool regionEu = false;          // the location class the service reports
  float latencySeconds = 0.4f;    // load and location answers
  float slowLatencySeconds = 8;   // loads with AdFill::Slow
  float rewardedSeconds = 5;      // countdown before the close button
  float interstitialSeconds = 3;  //
  bool ownThread = true;          // false: events run on the caller of Tick
  ScreenPolicy policy = ScreenPolicy::Interactive;
  std::string consentFile;  // where the consent answer is kept; empty keeps it in memory
};

// One full-screen thing the service shows over the game.
struct AdScreen {
  enum class Kind { RewardedAd, InterstitialAd, ConsentDialog, Authorization };
  Kind kind = Kind::InterstitialAd;
  std::string placementId;
  float elapsed = 0;   // seconds on screen
  float duration = 0;  // countdown of an ad
  bool endReported = false;
  std::shared_ptr<lp::ConsentDismissListener> dismiss;  // consent dialog only

  bool IsAd() const { return kind == Kind::RewardedAd || kind == Kind::InterstitialAd; }
  bool Watched() const { return elapsed >= duration; }
  float SecondsLeft() const { return duration > elapsed ? duration - elapsed : 0; }
};

class TestAdService final : public lp::AdService {
 public:
  explicit TestAdService(TestAdConfig config = {});
  ~TestAdService() override;  // stops the thread; undelivered events are dropped
  TestAdService(const TestAdService&) = delete;
  TestAdService& operator=(const TestAdService&) = delete;

  // lp::AdService (any thread)
  bool IsRewardedReady(const std::string& placementId) override;
  void LoadRewarded(const std::string& placementId, const lp::AdExtras& extras) override;
  void ShowRewarded(const std::string& placementId) override;
  bool IsInterstitialReady(const std::string& placementId) override;
  void LoadInterstitial(const std::string& placementId, const lp::AdExtras& extras) override;
  void ShowInterstitial(const std::string& placementId) override;
  void SetRewardedHandlers(lp::RewardedAdHandlers handlers) override;
  void SetInterstitialHandlers(lp::InterstitialAdHandlers handlers) override;
  void GetUserLocation(std::shared_ptr<lp::UserLocationListener> listener) override;
  int GetConsentLevel() override;
  void ShowConsentAuthorization() override;
  void ShowConsentDialog(std::shared_ptr<lp::ConsentDismissListener> listener) override;
  void Initialize(const std::string& appId, const std::string& appKey) override;
  void SetDebugLog(bool enabled) override;

  // Frame thread: advances the screen on top and, without a thread, delivers due events.
  void Tick(float dt);
  // Headless runs step frames far faster than real time, so the service's thread could fall
  // frames behind the clock it was ticked. Waits (at most `limitSeconds` of wall time) until
  // every event due by now has been delivered; a window never calls it.
  void WaitForDueEvents(double limitSeconds = 2.0);
  // A screen is up: the game underneath gets no input and no time.
  bool CoversGame() const;
  std::optional<AdScreen> CurrentScreen() const;

  // What the player can do on the current screen (frame thread). Each does nothing when the
  // screen on top does not offer it.
  void Close();                // an ad's close button, once the countdown is over
  void Skip();                 // leave a rewarded ad before its end: no reward
  void ClickAd();              // tap on the ad itself
  void Answer(bool accepted);  // consent dialog or authorisation screen

  // Events waiting for their time (for tests).
  size_t PendingEvents() const;

 private:
  enum class AdState { None, Loading, Ready };

  void Load(bool rewarded, const std::string& placementId);
  void Show(bool rewarded, const std::string& placementId);
  void FinishLoad(bool rewarded, const std::string& placementId);
  void Post(float delaySeconds, std::function<void()> event);
  void DispatchRewarded(const std::function<void(lp::RewardedAdHandlers&)>& call);
  void DispatchInterstitial(const std::function<void(lp::InterstitialAdHandlers&)>& call);
  void ReportAdEnd(const AdScreen& screen);
  void PopScreen();  // mutex_ held
  void StoreConsent(int level);
  lp::AdInfo InfoFor(const std::string& placementId) const;

  const TestAdConfig config_;
  mutable std::mutex mutex_;  // the ad state below
  std::map<std::string, AdState> rewarded_, interstitial_;
  std::vector<std::pair<bool, std::string>> loadsBeforeInit_;
  bool initialized_ = false;
  bool debugLog_ = false;
  int consent_ = lp::AdConsent::LEVEL_UNKNOWN;
  std::deque<AdScreen> screens_;

  std::mutex handlerMutex_;  // held while a handler runs, so replacing them waits for it
  lp::RewardedAdHandlers rewardedHandlers_;
  lp::InterstitialAdHandlers interstitialHandlers_;

  TimedEvents events_;  // last: its thread starts once everything above exists, stops first
};

}  // namespace lipchain
