// The game's only client of the ad service: keeps a rewarded and an interstitial ad loaded,
// paces interstitials, and hands rewards over from the ad service's threads to the frame.
// Survives scene loads; the first instance is the singleton.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"

class AdsManager : public lp::Component {
 public:
  static lp::Weak<AdsManager> Instance;
  // The pending reward: installed by a rewarded-ad button, run by the frame tick once the
  // ad service reports the reward. Empty when nothing is pending.
  static std::vector<std::function<void()>> successCallback;
  static bool isCanPlayAd;

  std::string adsRewardedId;
  std::string adsInterstitialId;
  int32_t curLevel = 0;
  float aimInterstitialAdTime = 30;
  float InterstitialAdTime = 0;
  std::string rewardPlacement;

  void showRewardedVideo(const std::string& placement);
  void showInterstitialVideo(const std::string& placement);
};
