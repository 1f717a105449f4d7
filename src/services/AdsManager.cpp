#include "services/AdsManager.h"

#include "platform/log.h"

lp::Weak<AdsManager> AdsManager::Instance;
std::vector<std::function<void()>> AdsManager::successCallback;
bool AdsManager::isCanPlayAd = true;

void AdsManager::showRewardedVideo(const std::string& placement) {
  lp::Debug::Log("rewarded video requested: " + placement);
}

void AdsManager::showInterstitialVideo(const std::string& placement) {
  lp::Debug::Log("interstitial requested: " + placement);
}
