// The services' per-frame and per-event costs: AdsManager's frame tick while a reward is being
// handed over, and appending one analytics event to the on-disk event log.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>

#include "app/analytics/event_log.h"
#include "app/analytics/event_queue.h"
#include "game_setup.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/log.h"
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

// An AdsManager on a bare engine, the handler keeper as its ad service and the log counted.
// Analytics has no service, so events are dropped.
class RewardRig {
 public:
  RewardRig() {
    lp::Debug::AddSink(&sink_);
    lp::Ads::SetService(&ads_);
    engine_.emplace();
    manager_ = engine_->CreateObject("AdsManager")->AddComponent<AdsManager>();
    engine_->Frame(bench::kFrame);
  }
  ~RewardRig() {
    engine_.reset();  // the manager goes while its ad service is still there
    lp::Ads::SetService(nullptr);
    lp::Debug::RemoveSink(&sink_);
    lp::Debug::SetStderrEnabled(true);
  }
  RewardRig(const RewardRig&) = delete;
  RewardRig& operator=(const RewardRig&) = delete;

  // What the ad service's thread does when a rewarded ad pays, with the game's callback in place.
  void RaiseReward() {
    AdsManager::successCallback.push_back([this] { ++paid_; });
    ads_.rewarded.rewarded(info_);
  }
  void Tick() { manager_->Update(); }
  void RequireAllPaid(benchmark::State& state) const {
    if (paid_ != static_cast<int>(state.iterations())) state.SkipWithError("a reward was lost");
  }

 private:
  bench::GameSetup setup_;  // first: the log goes quiet before the sink is added
  NullSink sink_;
  HandlerKeeper ads_;
  std::optional<lp::Engine> engine_;
  AdsManager* manager_ = nullptr;
  const lp::AdInfo info_{{"placementId", "r0"}};
  int paid_ = 0;
};

// One frame tick of AdsManager in which a reward that arrived since the last tick is handed
// over: the flag and the steps taken under the lock, the game's callback and the reward step run.
// The reward arrives between ticks (not timed).
void BM_AdsManagerTickWithPendingReward(benchmark::State& state) {
  RewardRig rig;
  for (auto _ : state) {
    state.PauseTiming();
    rig.RaiseReward();
    state.ResumeTiming();
    rig.Tick();
  }
  rig.RequireAllPaid(state);
}
BENCHMARK(BM_AdsManagerTickWithPendingReward);

// The whole round without pausing the clock (pausing costs about as much as what it hides):
// install the callback, the handler raises the reward, the tick pays it.
void BM_AdsManagerRewardRoundTrip(benchmark::State& state) {
  RewardRig rig;
  for (auto _ : state) {
    rig.RaiseReward();
    rig.Tick();
  }
  rig.RequireAllPaid(state);
}
BENCHMARK(BM_AdsManagerRewardRoundTrip);

// The same tick with nothing pending: the cost every frame pays.
void BM_AdsManagerTickIdle(benchmark::State& state) {
  bench::GameSetup setup;
  HandlerKeeper ads;
  lp::Ads::SetService(&ads);
  {
    lp::Engine engine;
    AdsManager* manager = engine.CreateObject("AdsManager")->AddComponent<AdsManager>();
    engine.Frame(bench::kFrame);
    for (auto _ : state) manager->Update();
  }
  lp::Ads::SetService(nullptr);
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

// The same event also queued for the collector, as the desktop game records every event: what
// the thread that sends it (the frame, or the ad service's) pays; the upload is another thread's.
void BM_AnalyticsAppendAndQueueOneEvent(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "lipchain_bench_analytics_queue";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    auto queue = lipchain::EventQueue::Open((dir / "queue.db").string(), 1 << 30);
    lipchain::EventLog log((dir / "analytics.jsonl").string());
    log.SetForward(
        [&queue](const std::string& id, const std::string& json) { queue->Push(id, json); });
    for (auto _ : state)
      log.Ad(lp::AdAction::Show, lp::AdType::RewardedVideo, "12", "AdTriple_Reward");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsAppendAndQueueOneEvent);

}  // namespace
