// An ad service for tests: readiness is set by the test, every call is noted in order, and the
// handlers the game attached can be fired from any thread, as a real service would.
//   FakeAdService ads;  lp::Ads::SetService(&ads);
//   ads.rewardedReady = true;  ... ads.FireReward();
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads.h"

namespace lp::test {

// The recorded calls and the attached handlers have separate locks because a handler runs with
// handlerLock_ held. It may show or load another ad, which takes callLock_, but it must not attach
// handlers, fire or ask HasHandlers: std::mutex is not recursive and the thread would wait for
// itself.
class FakeAdService final : public AdService {
 public:
  // Atomic, as the test may flip it while another thread asks.
  std::atomic<bool> rewardedReady{false};
  std::atomic<bool> interstitialReady{false};
  int location = AdConsent::LOCATION_UNKNOWN;  // what the location query answers
  int consentLevel = AdConsent::LEVEL_UNKNOWN;

  bool IsRewardedReady(const std::string&) override { return rewardedReady; }
  void LoadRewarded(const std::string& id, const AdExtras& extras) override {
    // Only the presence of extras is noted, not their content: id "r0" with extras gives "load
    // rewarded r0 +extras".
    Note("load rewarded " + id + (extras.empty() ? "" : " +extras"));
  }
  void ShowRewarded(const std::string& id) override { Note("show rewarded " + id); }
  bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
  void LoadInterstitial(const std::string& id, const AdExtras& extras) override {
    Note("load interstitial " + id + (extras.empty() ? "" : " +extras"));
  }
  void ShowInterstitial(const std::string& id) override { Note("show interstitial " + id); }
  void SetRewardedHandlers(RewardedAdHandlers h) override {
    // The lock keeps the handlers from being replaced while another thread is firing one.
    std::lock_guard<std::mutex> hold(handlerLock_);
    rewarded_ = std::move(h);
  }
  void SetInterstitialHandlers(InterstitialAdHandlers h) override {
    std::lock_guard<std::mutex> hold(handlerLock_);
    interstitial_ = std::move(h);
  }
  void GetUserLocation(std::shared_ptr<UserLocationListener> listener) override {
    Note("get location");
    // Kept and not called: the test answers the query through this pointer when it chooses to.
    locationListener = std::move(listener);
  }
  int GetConsentLevel() override { return consentLevel; }
  void ShowConsentAuthorization() override { Note("show authorization"); }
  void ShowConsentDialog(std::shared_ptr<ConsentDismissListener> listener) override {
    Note("show consent dialog");
    dismissListener = std::move(listener);
  }
  void Initialize(const std::string& appId, const std::string& appKey) override {
    Note("initialize " + appId + " " + appKey);
  }
  void SetDebugLog(bool enabled) override { Note(enabled ? "debug on" : "debug off"); }

  // Fire the attached handlers (any thread).
  void FireReward() {
    std::lock_guard<std::mutex> hold(handlerLock_);
    // With nothing attached yet, firing does nothing.
    if (rewarded_.rewarded) rewarded_.rewarded({{"placementId", "r0"}});
  }
  template <class F>
  void FireRewarded(F&& call) {
    std::lock_guard<std::mutex> hold(handlerLock_);
    // The caller gets the whole handler set and must check a handler before calling it; unset ones
    // are not filtered out here.
    call(rewarded_);
  }
  template <class F>
  void FireInterstitial(F&& call) {
    std::lock_guard<std::mutex> hold(handlerLock_);
    call(interstitial_);
  }
  bool HasHandlers() {
    std::lock_guard<std::mutex> hold(handlerLock_);
    // One handler of each kind stands for its whole set.
    return static_cast<bool>(rewarded_.rewarded) && static_cast<bool>(interstitial_.videoEnded);
  }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(callLock_);
    // A copy, so the caller can walk it while other threads add calls.
    return calls_;
  }
  size_t CountOf(const std::string& prefix) {
    std::lock_guard<std::mutex> hold(callLock_);
    size_t n = 0;
    // rfind from position 0 matches only at the start, so "show" counts rewarded and interstitial
    // shows alike, and the consent screens too.
    for (const std::string& c : calls_) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  void ClearCalls() {
    std::lock_guard<std::mutex> hold(callLock_);
    calls_.clear();
  }

  std::shared_ptr<UserLocationListener> locationListener;
  std::shared_ptr<ConsentDismissListener> dismissListener;

 private:
  void Note(std::string call) {
    std::lock_guard<std::mutex> hold(callLock_);
    calls_.push_back(std::move(call));
  }
  std::mutex callLock_;
  std::mutex handlerLock_;
  std::vector<std::string> calls_;
  RewardedAdHandlers rewarded_;
  InterstitialAdHandlers interstitial_;
};

}  // namespace lp::test
