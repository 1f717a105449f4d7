// Ad mediation service: rewarded and interstitial ads identified by placement id, their events,
// consent and location queries, and initialisation with the app credentials. The entry point
// installs a service (the built-in test ad service on desktop); without one every ad reports
// not ready and every call is ignored.
//
// Events may arrive on a thread of the service's own, or on the frame thread during a call or a
// frame: handlers must only hand work over (flags under a lock), never touch the scene.
//   lp::Ads::Service().LoadRewarded(id, {});
//   if (lp::Ads::Service().IsRewardedReady(id)) lp::Ads::Service().ShowRewarded(id);
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace lp {

// Callback information of an ad event: what the service knows about the ad (placement id,
// network, revenue, ...). Written to the log as a JSON object.
using AdInfo = std::map<std::string, std::string>;
// Extra parameters of a load request; the game always passes an empty map.
using AdExtras = std::map<std::string, std::string>;

struct AdError {
  int code = 0;
  std::string message;
};

// The location classes and consent levels the service publishes.
namespace AdConsent {
inline constexpr int LOCATION_IN_EU = 0;
inline constexpr int LOCATION_NOT_EU = 1;
inline constexpr int LOCATION_UNKNOWN = 2;
inline constexpr int LEVEL_UNKNOWN = -1;
inline constexpr int LEVEL_NON_PERSONALIZED = 0;  // declined
inline constexpr int LEVEL_PERSONALIZED = 1;      // accepted
}  // namespace AdConsent

// Handlers of the rewarded ad's events; any may be left empty.
struct RewardedAdHandlers {
  std::function<void(const std::string& placementId)> loaded;
  std::function<void(const std::string& placementId, const AdError& error)> loadFailed;
  std::function<void(const AdInfo& info)> videoStarted;
  std::function<void(const AdInfo& info)> videoEnded;
  std::function<void(const AdError& error)> videoPlayFailed;
  std::function<void(const std::string& placementId)> clicked;
  std::function<void(const AdInfo& info)> rewarded;  // watched to the end: pay the reward
  std::function<void(const AdInfo& info)> closed;
};

// Handlers of the interstitial ad's events; any may be left empty.
struct InterstitialAdHandlers {
  std::function<void(const std::string& placementId)> loaded;
  std::function<void(const std::string& placementId, const AdError& error)> loadFailed;
  std::function<void(const std::string& placementId)> shown;
  std::function<void(const std::string& placementId)> clicked;
  std::function<void(const std::string& placementId)> closed;
  std::function<void(const std::string& placementId)> showFailed;
  std::function<void(const std::string& placementId)> videoStarted;
  std::function<void(const std::string& placementId)> videoEnded;
  std::function<void(const std::string& placementId)> videoPlayFailed;
};

// Told the user's location class once a location query has an answer.
class UserLocationListener {
 public:
  virtual ~UserLocationListener() = default;
  virtual void didGetUserLocation(int location) = 0;
};

// Told when the consent dialog goes away, whatever the user chose.
class ConsentDismissListener {
 public:
  virtual ~ConsentDismissListener() = default;
  virtual void onConsentDismiss() = 0;
};

// What a service implements. Every operation may be called from any thread, including from
// inside one of its own event handlers.
class AdService {
 public:
  virtual ~AdService() = default;

  virtual bool IsRewardedReady(const std::string& placementId) = 0;
  virtual void LoadRewarded(const std::string& placementId, const AdExtras& extras) = 0;
  virtual void ShowRewarded(const std::string& placementId) = 0;
  virtual bool IsInterstitialReady(const std::string& placementId) = 0;
  virtual void LoadInterstitial(const std::string& placementId, const AdExtras& extras) = 0;
  virtual void ShowInterstitial(const std::string& placementId) = 0;

  // Handlers are kept until replaced; setting empty handlers detaches them. When this returns,
  // no call of the previous handlers is still running.
  virtual void SetRewardedHandlers(RewardedAdHandlers handlers) = 0;
  virtual void SetInterstitialHandlers(InterstitialAdHandlers handlers) = 0;

  // Consent. The listeners are kept alive by the service until it has called them.
  virtual void GetUserLocation(std::shared_ptr<UserLocationListener> listener) = 0;
  virtual int GetConsentLevel() = 0;
  virtual void ShowConsentAuthorization() = 0;
  virtual void ShowConsentDialog(std::shared_ptr<ConsentDismissListener> listener) = 0;

  virtual void Initialize(const std::string& appId, const std::string& appKey) = 0;
  virtual void SetDebugLog(bool enabled) = 0;
};

namespace Ads {
// The installed service, or a built-in one that has no ads and answers nothing.
AdService& Service();
void SetService(AdService* service);  // not owned; null restores the built-in empty service
// Whether a service is installed: without one no ad can ever show, so screens offer no ad
// buttons.
bool Available();
}  // namespace Ads

// A configuration value such as an ad key or placement id, shortened for the log: the first
// four characters and the length ("b5f1…(14)"), never the whole value.
std::string MaskedId(const std::string& value);

}  // namespace lp
