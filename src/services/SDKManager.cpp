/*
 * Puts the ad and analytics services behind static calls. At start-up a location query goes out
 * with a listener, the consent dialog is requested, the ad service is initialised with the loaded
 * keys, and analytics is initialised once its build text is set. After that each event helper
 * passes its arguments straight on, with nothing kept between calls.
 */
#include "services/SDKManager.h"

#include <memory>

#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "services/AdKeys.h"

namespace {
lp::AdService& Ads() { return lp::Ads::Service(); }
}  // namespace

void SDKManager::GetLocationListener::didGetUserLocation(int location) {
  // Both conditions must hold, so a user outside the EU, or one whose consent level is known, gets
  // no authorisation screen. The level is read when the answer arrives, not when the query is
  // sent.
  if (location == lp::AdConsent::LOCATION_IN_EU &&
      Ads().GetConsentLevel() == lp::AdConsent::LEVEL_UNKNOWN)
    Ads().ShowConsentAuthorization();
}

void SDKManager::GetGDPR() { Ads().GetUserLocation(std::make_shared<GetLocationListener>()); }

void SDKManager::AdSdkInit() {
  // The dialog's answer is not awaited: the service starts either way.
  Ads().ShowConsentDialog(std::make_shared<GetDismissListener>());
  InitAdSdk();
}

void SDKManager::InitAdSdk() {
  const AdKeys keys = AdKeys::Load();
  // Only a masked form of the app id is logged, and the app key is left out.
  lp::Debug::Log("ad service: initialising app " + lp::MaskedId(keys.appId));
  Ads().Initialize(keys.appId, keys.appKey);
}

std::string SDKManager::BuildText(const std::string& version) { return version + "(1)"; }

void SDKManager::AnalyticsInit() {
  const std::string build = BuildText(lp::Application::Version());
  // Each entry already in the list gets the same text; an empty list stays empty. The lambda holds
  // build by reference, so it must run before this function returns.
  lp::Analytics::EditSettings([&build](lp::AnalyticsSettings& settings) {
    // The count is read anew before each step, as the list is the service's own.
    for (size_t i = 0; i < settings.build.size(); ++i) settings.build[i] = build;
  });
  // Comes after the edit, so the build text is in the settings by then.
  lp::Analytics::Initialize();
}

void SDKManager::SetLogDebug() { Ads().SetDebugLog(true); }

void SDKManager::LogStart(const std::string& curLevel) {
  lp::Analytics::Progression(lp::ProgressionStatus::Start, curLevel);
}
void SDKManager::LogComplete(const std::string& curLevel) {
  lp::Analytics::Progression(lp::ProgressionStatus::Complete, curLevel);
}
void SDKManager::LogFail(const std::string& curLevel) {
  lp::Analytics::Progression(lp::ProgressionStatus::Fail, curLevel);
}
void SDKManager::LogRewardAd(const std::string& curlevel, const std::string& placement) {
  lp::Analytics::Ad(lp::AdAction::Show, lp::AdType::RewardedVideo, curlevel, placement);
}
void SDKManager::LogRewardAdOnClick(const std::string& curlevel, const std::string& placement) {
  lp::Analytics::Ad(lp::AdAction::Clicked, lp::AdType::RewardedVideo, curlevel, placement);
}
void SDKManager::LogRewardAdRewardReceived(const std::string& curlevel,
                                           const std::string& placement) {
  lp::Analytics::Ad(lp::AdAction::RewardReceived, lp::AdType::RewardedVideo, curlevel, placement);
}
void SDKManager::LogInterstitial(const std::string& curlevel, const std::string& placement) {
  lp::Analytics::Ad(lp::AdAction::Show, lp::AdType::Interstitial, curlevel, placement);
}
void SDKManager::LogInterstitialOnClick(const std::string& curlevel, const std::string& placement) {
  lp::Analytics::Ad(lp::AdAction::Clicked, lp::AdType::Interstitial, curlevel, placement);
}
// The caller joins name and cost; the string becomes the event unchanged.
void SDKManager::LogUnlock(const std::string& goodsNameAndCost) {
  lp::Analytics::Design(goodsNameAndCost);
}
void SDKManager::LogLevelResult(lp::LevelOutcome outcome, int32_t level) {
  lp::Analytics::LevelResult(outcome, level);
}

LP_REGISTER_COMPONENT(SDKManager);
