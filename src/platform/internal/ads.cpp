// The ad service facade and the empty service used when none is installed.
#include "platform/ads.h"

#include <atomic>

namespace lp {

namespace {

// No network: nothing is ever ready, loads and shows go nowhere, no event ever fires.
class NoAdService final : public AdService {
 public:
  bool IsRewardedReady(const std::string&) override { return false; }
  void LoadRewarded(const std::string&, const AdExtras&) override {}
  void ShowRewarded(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) override { return false; }
  void LoadInterstitial(const std::string&, const AdExtras&) override {}
  void ShowInterstitial(const std::string&) override {}
  void SetRewardedHandlers(RewardedAdHandlers) override {}
  void SetInterstitialHandlers(InterstitialAdHandlers) override {}
  void GetUserLocation(std::shared_ptr<UserLocationListener>) override {}
  int GetConsentLevel() override { return AdConsent::LEVEL_UNKNOWN; }
  void ShowConsentAuthorization() override {}
  void ShowConsentDialog(std::shared_ptr<ConsentDismissListener>) override {}
  void Initialize(const std::string&, const std::string&) override {}
  void SetDebugLog(bool) override {}
};

NoAdService g_noService;
// Read from the service's own thread too, so the pointer itself must be published safely.
std::atomic<AdService*> g_service{nullptr};

}  // namespace

namespace Ads {
AdService& Service() {
  AdService* service = g_service.load(std::memory_order_acquire);
  return service ? *service : g_noService;
}
void SetService(AdService* service) { g_service.store(service, std::memory_order_release); }
bool Available() { return g_service.load(std::memory_order_acquire) != nullptr; }
}  // namespace Ads

std::string MaskedId(const std::string& value) {
  constexpr size_t kShown = 4;
  if (value.size() <= kShown) return "…(" + std::to_string(value.size()) + ")";
  return value.substr(0, kShown) + "…(" + std::to_string(value.size()) + ")";
}

}  // namespace lp
