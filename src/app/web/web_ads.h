// Ads in the browser. The game's ad service here is the page's ad adapter (ad_adapter.js): every
// request, show and event passes through it, and it is the one place a portal's ad SDK plugs in.
// Without a portal's SDK the adapter's provider is the built-in test ad service, running in this
// module without a thread of its own and drawn over the game by the game's renderer, with the
// desktop's modes (`?ads=fill|nofill|fail-show|slow`); `?ads=off` leaves the game without any
// ad service, so it offers no ad buttons.
//   WebAds ads;
//   if (ads.Start("fill")) lp::Ads::SetService(&ads.Service());
//   each frame: ads.Tick(dt); the overlay from ads.Builtin() when it is not null
#pragma once

#include <memory>
#include <string>

#include "app/ads/test_ad_service.h"
#include "platform/ads.h"

// lp::AdService through the page's adapter. Readiness is the adapter's record of the events it
// passed on; consent belongs to the built-in service (a portal asks for consent itself).
class AdapterAdService final : public lp::AdService {
 public:
  explicit AdapterAdService(lipchain::TestAdService* builtin) : builtin_(builtin) {}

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

  // An event the adapter passes on: `kind` 0 rewarded, 1 interstitial; `event` one of the
  // adapter's names ("loaded", "loadFailed", "started", ...). Unknown names are logged.
  void Deliver(int kind, const std::string& event, const std::string& placementId, int code,
               const std::string& message);

 private:
  lipchain::TestAdService* builtin_;  // null with a portal's SDK
  lp::RewardedAdHandlers rewarded_;
  lp::InterstitialAdHandlers interstitial_;
};

class WebAds {
 public:
  WebAds();
  ~WebAds();
  WebAds(const WebAds&) = delete;
  WebAds& operator=(const WebAds&) = delete;

  // Asks the adapter for a provider: a portal's SDK when the page has one, else the built-in
  // service in the given mode. False when there is none (mode "off").
  bool Start(const std::string& mode, bool regionEu);
  lp::AdService& Service() { return *service_; }
  lipchain::TestAdService* Builtin() const { return builtin_.get(); }  // null unless built in

  void Tick(float dt);
  bool CoversGame() const { return builtin_ && builtin_->CoversGame(); }

 private:
  void KeepConsent();  // the built-in service's answer into the page's storage

  std::unique_ptr<lipchain::TestAdService> builtin_;
  std::unique_ptr<AdapterAdService> service_;
  bool consentAsked_ = false;
};
