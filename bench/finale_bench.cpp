// The busiest frame of each finale, game logic only (no drawing): the play scene runs a level
// to its finish and on into the finale; a probe pass finds the slowest frame of the finale,
// and each iteration replays the level up to it (untimed) and times that one frame.
//   end0: the first track, steered as in the fixture run: ten lips into the boxes, the climb.
//   end1, end2: the second and third tracks steered by the good bot, which gathers the chain
//   on the way (a chain filled by hand before the start went on to catch bad water and lose).
// Every play must reach its finish with the finale asked for and hand over a win; otherwise the
// benchmark fails, since it would time some other frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/bot.h"
#include "app/drag_script.h"
#include "chain/FinaleReport.h"
#include "chain/ModelList.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kDrag =
    "0.2:270,400;7.5:270,400;8.2:360,400;9.2:360,400;9.8:270,400;14.1:270,400;"
    "14.5:190,400;15.0:190,400;15.3:270,400;19.5:270,400";

// One play of a level, frame by frame, from the scene load on.
class Play {
 public:
  explicit Play(int level) : level_(level) {
    lp::EngineConfig config;
    config.screenWidth = 540;
    config.screenHeight = 960;
    lp::Random::InitState(1);
    lp::Prefs::SetInt(G::LEVEL, level);
    lp::Prefs::DeleteKey(G::NEXTLEVELRESULT);
    G::LevelNum = 0;
    FinaleReport::Reset();
    engine_.emplace(config);
    ok_ = engine_->LoadSceneNow("PlayScene");
    if (!ok_) return;
    engine_->Frame(kFrame);
    gm_ = GameManager::instance.Get();
    gm_->GameStart();
    if (level == 1) {
      std::string error;
      drag_ = lipchain::DragScript::Parse(kDrag, error);
    } else {
      bot_.emplace(lipchain::Bot::Style::Good);
    }
  }
  bool Ok() const { return ok_ && gm_; }
  bool Finished() const { return gm_->gp == GamePhase::GameOver; }
  bool HandedOver() const { return FinaleReport::Current().handedOver; }
  void Frame() {
    if (drag_) drag_->Feed(engine_->Now(), engine_->Input());
    if (bot_) bot_->Steer(*engine_);
    engine_->Frame(kFrame);
  }
  // Plays to the finish; null when it was reached with the finale `kind`, else what went wrong.
  const char* RunToFinish(const std::string& kind) {
    for (int frames = 0; !Finished() && frames < 4000; ++frames) Frame();
    if (!Finished()) return "the run did not reach its finish";
    if (FinaleReport::Current().kind != kind) return "the finish is not the finale asked for";
    return nullptr;
  }

 int Members() const { return gm_->model ? gm_->model->Count() : 0; }

 private:
  int level_;
  std::optional<lp::Engine> engine_;
  std::optional<lipchain::DragScript> drag_;
  std::optional<lipchain::Bot> bot_;
  GameManager* gm_ = nullptr;
  bool ok_ = false;
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_FinaleBusiestFrame(benchmark::State& state) {
  lp::Debug::SetStderrEnabled(false);
  lp::MemoryPrefs prefs;
  lp::Prefs::SetBackend(&prefs);
  lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
  const int level = static_cast<int>(state.range(0));
  const std::string kind = level == 1 ? "end0" : level == 2 ? "end1" : "end2";
  const auto fail = [&](const char* why) {
    state.SkipWithError((kind + ": " + why).c_str());
    lp::Prefs::SetBackend(nullptr);
  };
  // Probe: the finale's frames, each timed over five plays; the frame whose fastest time is the
  // slowest is the target (the minimum filters out the machine's own hiccups). Found once per
  // level, so every repetition times the same frame.
  static std::map<int, int> found;
  static std::map<int, int> chainAtFinish;
  int busiest = found.count(level) ? found[level] : -1;
  if (busiest < 0) {
    std::vector<double> best;
    for (int probe = 0; probe < 5; ++probe) {
      Play play(level);
      if (!play.Ok()) return fail("PlayScene did not load");
      if (const char* fault = play.RunToFinish(kind)) return fail(fault);
      chainAtFinish[level] = play.Members();
      for (int f = 0; !play.HandedOver() && f < 1200; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        play.Frame();
        const double s = Seconds(std::chrono::steady_clock::now() - t0);
        if (best.size() <= static_cast<size_t>(f)) best.resize(f + 1, 1e9);
        best[f] = std::min(best[f], s);
      }
      if (!play.HandedOver()) return fail("the finale never handed over");
      if (!FinaleReport::Current().win) return fail("the finale handed over a loss");
    }
    for (size_t f = 0; f < best.size(); ++f)
      if (busiest < 0 || best[f] > best[static_cast<size_t>(busiest)])
        busiest = static_cast<int>(f);
    found[level] = busiest;
  }
  const int members = chainAtFinish[level];
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Play> play;
    play.emplace(level);
    if (const char* fault = play->RunToFinish(kind)) {
      state.ResumeTiming();
      return fail(fault);
    }
    for (int f = 0; f < busiest; ++f) play->Frame();
    state.ResumeTiming();
    play->Frame();
    state.PauseTiming();
    play.reset();
    state.ResumeTiming();
  }
  state.counters["frame"] = busiest;  // frames after the finish
  state.counters["members"] = members;  // in the chain at the finish
  state.SetLabel(kind);
  lp::Prefs::SetBackend(nullptr);
}
BENCHMARK(BM_FinaleBusiestFrame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
