// The game's only client of the ad service: keeps a rewarded and an interstitial ad loaded,
// paces interstitials (the automatic one waits for the start screen after a level), and hands
// rewards over from the ad service's threads to the frame.
// Survives scene loads; the first instance is the singleton.
//
// Threads: the ad service's handlers (static members below) may run on its own thread. They only
// touch the Handover, under its lock; the frame tick takes what they left there. Everything that
// reaches the game (the reward callbacks, the no-ads toast, the timer field) happens in the tick.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/component.h"
#include "platform/object.h"

class AdsManager : public lp::Component {
 public:
  static lp::Weak<AdsManager> Instance;
  // The pending reward: installed by a rewarded-ad button, run by the frame tick once the
  // ad service reports the reward. Empty when nothing is pending. Frame thread only: the
  // ad service's reward step reaches it through the hand-over.
  static std::vector<std::function<void()>> successCallback;
  static std::atomic<bool> isCanPlayAd;  // cleared when a reward arrives; nothing reads it

  // What the ad service's handlers leave for the frame tick.
  struct Handover {
    std::mutex lock;
    bool isSuccessCallback = false;  // a reward has arrived
    bool isPlayFail = false;         // an ad failed to play or show: tell the player
    bool timerReset = false;         // an interstitial video ended: restart the interval
    std::vector<std::function<void()>> rewardSteps;  // appended by onReward
    // Set once before the handlers are attached, read by them afterwards.
    std::string adsRewardedId;
    std::string adsInterstitialId;
    std::atomic<int32_t> curLevel{0};  // the tick's copy, for the click events
    std::atomic<bool> adOnScreen{false};  // from an ad's start or show to its close or failure
  };

  AdsManager();
  ~AdsManager() override;

  std::string adsRewardedId;         // placement ids; defaults from the resource "config/ad_keys"
  std::string adsInterstitialId;     //
  int32_t curLevel = 0;              // stored "Level", re-read every frame tick; for ad events
  float aimInterstitialAdTime = 30;  // interstitial interval, seconds
  float InterstitialAdTime = 0;      // seconds since the last interstitial, video end or reward
  std::string rewardPlacement;
  std::string lastShowPlacement;  // the placement of the last ad the service was asked to show

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void ShowNoAdTip();  // the no-ads toast
  void showRewardedVideo(const std::string& placement);
  void showInterstitialVideo(const std::string& placement);
  void LoadRewardAdVideo();
  void LoadInterstitialAdVideo();
  void loadVideo();

  // For tests and diagnostics: what the handlers have left and the tick has not yet taken.
  bool IsSuccessCallbackPending() const;
  bool IsPlayFailPending() const;
  // A full-screen ad covers the game: the music holds while it plays its own sound.
  bool AdOnScreen() const { return handover_->adOnScreen.load(std::memory_order_relaxed); }

 private:
  // Rewarded ad handlers.
  static void onAdLoad(Handover& h, const std::string& placementId);
  static void onAdLoadFail(Handover& h, const std::string& placementId, const lp::AdError& error);
  static void onAdVideoStartEvent(Handover& h, const lp::AdInfo& info);
  static void onAdVideoEndEvent(Handover& h, const lp::AdInfo& info);
  static void onAdVideoPlayFail(Handover& h, const lp::AdError& error);
  static void onAdClick(Handover& h, const std::string& placementId);
  static void onReward(Handover& h, const lp::AdInfo& info);
  static void onAdVideoClosedEvent(Handover& h, const lp::AdInfo& info);
  // Interstitial handlers.
  static void onAdLoadInterstitial(Handover& h, const std::string& placementId);
  static void onAdLoadFailInterstitial(Handover& h, const std::string& placementId,
                                       const lp::AdError& error);
  static void onShowInterstitial(Handover& h, const std::string& placementId);
  static void onAdClickInterstitial(Handover& h, const std::string& placementId);
  static void onAdCloseInterstitial(Handover& h, const std::string& placementId);
  static void failVideoShowbackInterstitial(Handover& h, const std::string& placementId);
  static void startVideoPlaybackInterstitial(Handover& h, const std::string& placementId);
  static void endVideoPlaybackInterstitial(Handover& h, const std::string& placementId);
  static void failVideoPlaybackInterstitial(Handover& h, const std::string& placementId);

  static void LoadRewarded(const Handover& h);
  static void LoadInterstitial(const Handover& h);
  // The step onReward appends: runs in the tick after the game's callback.
  static void RewardReceived();
  void TakeTimerReset();
  bool ResultPanelShown() const;
  bool AtNaturalBreak() const;

  std::shared_ptr<Handover> handover_ = std::make_shared<Handover>();
  bool isCopy_ = false;    // a later manager that removes itself
  bool attached_ = false;  // its handlers are the ad service's
  bool levelEnded_ = false;  // a level of this launch has reached its finish
};
