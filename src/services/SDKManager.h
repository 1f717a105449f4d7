// Start-up of the ad and analytics services, and the helpers that turn game moments into
// analytics events. Class-level only.
#pragma once

#include <string>

class SDKManager {
 public:
  static void LogStart(const std::string& curLevel);
  static void LogComplete(const std::string& curLevel);
  static void LogFail(const std::string& curLevel);
  static void LogRewardAd(const std::string& curlevel, const std::string& placement);
  static void LogRewardAdOnClick(const std::string& curlevel, const std::string& placement);
  static void LogRewardAdRewardReceived(const std::string& curlevel, const std::string& placement);
  static void LogInterstitial(const std::string& curlevel, const std::string& placement);
  static void LogInterstitialOnClick(const std::string& curlevel, const std::string& placement);
  static void LogUnlock(const std::string& goodsNameAndCost);
};
