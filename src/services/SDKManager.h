// Start-up of the ad and analytics services, and the helpers that turn game moments into
// analytics events. Class-level only: the component itself holds no state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/component.h"

class SDKManager : public lp::Component {
 public:
  // Answers the location query: shows the consent authorisation screen to an EU user whose
  // consent is not yet known. May run on the ad service's thread; it only calls the service.
  class GetLocationListener final : public lp::UserLocationListener {
   public:
    void didGetUserLocation(int location) override;
  };
  // The consent dialog's dismissal changes nothing.
  class GetDismissListener final : public lp::ConsentDismissListener {
   public:
    void onConsentDismiss() override {}
  };

  // start-up steps, in the launch scene's order
  static void GetGDPR();
  static void AdSdkInit();
  static void InitAdSdk();
  static void AnalyticsInit();
  static void SetLogDebug();

  // "{0}({1})" of the version text and 1: "1.4" gives "1.4(1)".
  static std::string BuildText(const std::string& version);

  // event helpers
  static void LogStart(const std::string& curLevel);
  static void LogComplete(const std::string& curLevel);
  static void LogFail(const std::string& curLevel);
  static void LogRewardAd(const std::string& curlevel, const std::string& placement);
  static void LogRewardAdOnClick(const std::string& curlevel, const std::string& placement);
  static void LogRewardAdRewardReceived(const std::string& curlevel, const std::string& placement);
  static void LogInterstitial(const std::string& curlevel, const std::string& placement);
  static void LogInterstitialOnClick(const std::string& curlevel, const std::string& placement);
  static void LogUnlock(const std::string& goodsNameAndCost);
  // The game's own record of a level's start, win or loss, kept for its reports beside the
  // events above (which a plain-reward win never sends).
  static void LogLevelResult(lp::LevelOutcome outcome, int32_t level);
};
