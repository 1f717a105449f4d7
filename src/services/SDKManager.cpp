#include "services/SDKManager.h"

void SDKManager::LogStart(const std::string&) {}
void SDKManager::LogComplete(const std::string&) {}
void SDKManager::LogFail(const std::string&) {}
void SDKManager::LogRewardAd(const std::string&, const std::string&) {}
void SDKManager::LogRewardAdOnClick(const std::string&, const std::string&) {}
void SDKManager::LogRewardAdRewardReceived(const std::string&, const std::string&) {}
void SDKManager::LogInterstitial(const std::string&, const std::string&) {}
void SDKManager::LogInterstitialOnClick(const std::string&, const std::string&) {}
void SDKManager::LogUnlock(const std::string&) {}
