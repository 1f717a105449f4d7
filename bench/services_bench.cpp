// The services' per-frame and per-event costs: AdsManager's frame tick while a reward is being
// handed over, and appending one analytics event to the on-disk event log.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "app/analytics/event_log.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "services/AdsManager.h"

namespace {

// Keeps the handlers so the benchmark can fire a reward as the ad service's thread would.
class HandlerKeeper final : public lp::AdService {
 public:
  bool IsRewardedReady(const std::string&) override { return true; }
  void LoadRewarded(const std::string&, const lp::AdExtras&) override {}
  void ShowRewarded(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) override { return false; }
  void LoadInterstitial(const std::string&, const lp::AdExtras&) override {}
  void ShowInterstitial(const std::string&) override {}
  void SetRewardedHandlers(lp::RewardedAdHandlers h) override { rewarded = std::move(h); }
  void SetInterstitialHandlers(lp::InterstitialAdHandlers) override {}
  void GetUserLocation(std::shared_ptr<lp::UserLocationListener>) override {}
  int GetConsentLevel() override { return lp::AdConsent::LEVEL_UNKNOWN; }
  void ShowConsentAuthorization() override {}
  void ShowConsentDialog(std::shared_ptr<lp::ConsentDismissListener>) override {}
  void Initialize(const std::string&, const std::string&) override {}
  void SetDebugLog(bool) override {}
  lp::RewardedAdHandlers rewarded;
};

// Counts lines instead of writing them, so the log's own cost stays out of the measurement.
class NullSink final : public lp::LogSink {
 public:
  void Write(lp::LogLevel, std::string_view) override { ++lines; }
  size_t lines = 0;
};

// One frame tick of AdsManager in which a reward that arrived since the last tick is handed
// over: the flag and the steps taken under the lock, the game's callback and the reward step run.
// The reward arrives between ticks (not timed); analytics has no service, so events are dropped.
void BM_AdsManagerTickWithPendingReward(benchmark::State& state) {
  lp::Debug::SetStderrEnabled(false);
  NullSink sink;
  lp::Debug::AddSink(&sink);
  lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
  lp::MemoryPrefs prefs;
  lp::Prefs::SetBackend(&prefs);
  HandlerKeeper ads;
  lp::Ads::SetService(&ads);
  {
    lp::Engine engine;
    AdsManager* manager = engine.CreateObject("AdsManager")->AddComponent<AdsManager>();
    engine.Frame(1.0f / 60.0f);
    const lp::AdInfo info{{"placementId", "r0"}};
    int paid = 0;
    for (auto _ : state) {
      state.PauseTiming();
      AdsManager::successCallback.push_back([&paid] { ++paid; });
      ads.rewarded.rewarded(info);
      state.ResumeTiming();
      manager->Update();
    }
    if (paid != static_cast<int>(state.iterations())) state.SkipWithError("a reward was lost");
  }
  lp::Ads::SetService(nullptr);
  lp::Prefs::SetBackend(nullptr);
  lp::Debug::RemoveSink(&sink);
  lp::Debug::SetStderrEnabled(true);
}
BENCHMARK(BM_AdsManagerTickWithPendingReward);

// The whole round without pausing the clock (pausing costs about as much as what it hides):
// install the callback, the handler raises the reward, the tick pays it.
void BM_AdsManagerRewardRoundTrip(benchmark::State& state) {
  lp::Debug::SetStderrEnabled(false);
  NullSink sink;
  lp::Debug::AddSink(&sink);
  lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
  lp::MemoryPrefs prefs;
  lp::Prefs::SetBackend(&prefs);
  HandlerKeeper ads;
  lp::Ads::SetService(&ads);
  {
    lp::Engine engine;
    AdsManager* manager = engine.CreateObject("AdsManager")->AddComponent<AdsManager>();
    engine.Frame(1.0f / 60.0f);
    const lp::AdInfo info{{"placementId", "r0"}};
    int paid = 0;
    for (auto _ : state) {
      AdsManager::successCallback.push_back([&paid] { ++paid; });
      ads.rewarded.rewarded(info);
      manager->Update();
    }
    if (paid != static_cast<int>(state.iterations())) state.SkipWithError("a reward was lost");
  }
  lp::Ads::SetService(nullptr);
  lp::Prefs::SetBackend(nullptr);
  lp::Debug::RemoveSink(&sink);
  lp::Debug::SetStderrEnabled(true);
}
BENCHMARK(BM_AdsManagerRewardRoundTrip);

// The same tick with nothing pending: the cost every frame pays.
void BM_AdsManagerTickIdle(benchmark::State& state) {
  lp::Debug::SetStderrEnabled(false);
  lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
  lp::MemoryPrefs prefs;
  lp::Prefs::SetBackend(&prefs);
  HandlerKeeper ads;
  lp::Ads::SetService(&ads);
  {
    lp::Engine engine;
    AdsManager* manager = engine.CreateObject("AdsManager")->AddComponent<AdsManager>();
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) manager->Update();
  }
  lp::Ads::SetService(nullptr);
  lp::Prefs::SetBackend(nullptr);
  lp::Debug::SetStderrEnabled(true);
}
BENCHMARK(BM_AdsManagerTickIdle);

// One ad event appended to analytics.jsonl and flushed, as every event is.
void BM_AnalyticsAppendOneEvent(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "lipchain_bench_analytics.jsonl").string();
  std::filesystem::remove(path);
  {
    lipchain::EventLog log(path);
    for (auto _ : state)
      log.Ad(lp::AdAction::Show, lp::AdType::RewardedVideo, "12", "AdTriple_Reward");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_AnalyticsAppendOneEvent);

}  // namespace
