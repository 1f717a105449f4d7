// The busiest frame of each finale, game logic only (no drawing): the play scene runs a level
// to its finish and on into the finale; a probe pass finds the slowest frame of the finale,
// and each iteration replays the level up to it (untimed) and times that one frame.
//   end0: the first track, steered as in the fixture run: ten lips into the boxes, the climb.
//   end1, end2: the second and third tracks with the chain filled to ten members.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/drag_script.h"
#include "chain/FinaleReport.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"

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
      FillChain(10);
    }
  }
  bool Ok() const { return ok_ && gm_; }
  bool Finished() const { return gm_->gp == GamePhase::GameOver; }
  bool HandedOver() const { return FinaleReport::Current().handedOver; }
  void Frame() {
    if (drag_) drag_->Feed(engine_->Now(), engine_->Input());
    engine_->Frame(kFrame);
  }
  int RunToFinish() {
    int frames = 0;
    while (!Finished() && frames < 4000) Frame(), ++frames;
    return frames;
  }

 private:
  // Members lined up behind the chain's front, as if they had joined along the way.
  void FillChain(int members) {
    ModelList* chain = gm_->model.Get();
    for (int i = chain->Count(); i < members; ++i) {
      lp::SceneObject* o = lp::Instantiate("lip/LipModel", &chain->GetTransform());
      o->SetName("Bench_" + std::to_string(i));
      o->SetTag(G::Tag::LIP);
      auto* body = o->AddComponent<lp::Rigidbody>();
      body->useGravity = false;
      Lip* lip = o->AddComponent<Lip>();
      lip->target = &chain->liplist.back()->Owner();
      lip->startmove = true;
      lip->Trans_Z = 1.5f;
      lip->foodBody = &o->GetTransform().Find("Food")->Owner();
      o->GetTransform().SetPosition(chain->liplist.back()->GetTransform().Position());
      chain->addLip(lip);
    }
  }

  int level_;
  std::optional<lp::Engine> engine_;
  std::optional<lipchain::DragScript> drag_;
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
  // Probe: the finale's frames, each timed over five plays; the frame whose fastest time is the
  // slowest is the target (the minimum filters out the machine's own hiccups). Found once per
  // level, so every repetition times the same frame.
  static std::map<int, int> found;
  int busiest = found.count(level) ? found[level] : -1;
  if (busiest < 0) {
    std::vector<double> best;
    for (int probe = 0; probe < 5; ++probe) {
      Play play(level);
      if (!play.Ok()) {
        state.SkipWithError("PlayScene did not load");
        lp::Prefs::SetBackend(nullptr);
        return;
      }
      play.RunToFinish();
      for (int f = 0; !play.HandedOver() && f < 1200; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        play.Frame();
        const double s = Seconds(std::chrono::steady_clock::now() - t0);
        if (best.size() <= static_cast<size_t>(f)) best.resize(f + 1, 1e9);
        best[f] = std::min(best[f], s);
      }
    }
    for (size_t f = 0; f < best.size(); ++f)
      if (busiest < 0 || best[f] > best[static_cast<size_t>(busiest)])
        busiest = static_cast<int>(f);
    found[level] = busiest;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<Play> play;
    play.emplace(level);
    play->RunToFinish();
    for (int f = 0; f < busiest; ++f) play->Frame();
    state.ResumeTiming();
    play->Frame();
    state.PauseTiming();
    play.reset();
    state.ResumeTiming();
  }
  state.counters["frame"] = busiest;  // frames after the finish
  state.SetLabel(level == 1 ? "end0" : level == 2 ? "end1" : "end2");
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
