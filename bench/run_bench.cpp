// One frame of a run: the play scene with a chain of the given length following the runner, 30
// floating hearts alive and the camera rig following. The runner is moved onto a long straight
// road of its own so that the frame stays the same however many iterations run. And whole runs
// of the real levels, gates, hazards, joins and cuts included, with the per-frame median and
// 99th percentile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bot.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "game_setup.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "platform/spline.h"
#include "runner/Player.h"

namespace {

using bench::kFrame;

void AddMember(ModelList& chain, int index) {
  lp::SceneObject* o = lp::Instantiate("lip/LipModel", &chain.GetTransform());
  o->SetName("Bench_" + std::to_string(index));
  o->SetTag(G::Tag::LIP);
  auto* body = o->AddComponent<lp::Rigidbody>();
  body->isKinematic = false;
  body->useGravity = false;
  Lip* lip = o->AddComponent<Lip>();
  lip->target = &chain.liplist.back()->Owner();
  lip->startmove = true;
  lip->Trans_Z = 1.5f;
  lip->foodBody = &o->GetTransform().Find("Food")->Owner();
  chain.liplist.push_back(lip);
}

void BM_RunFrame(benchmark::State& state) {
  bench::GameSetup setup;
  {
    lp::Engine engine(bench::Screen(540, 960));
    if (!bench::LoadPlayScene(engine, 1, state)) return;
    engine.Frame(kFrame);
    GameManager* gm = GameManager::instance.Get();
    ModelList* chain = gm->model.Get();
    Player* runner = gm->player.Get();
    lp::SceneObject* road = engine.CreateObject("BenchRoad");
    road->GetTransform().SetPosition({200, 0, 0});
    auto* path = road->AddComponent<lp::BezierPath>();
    path->anchors = {{0, 0, 0}, {0, 0, 10000}};
    path->MarkChanged();
    auto* follower = runner->GetComponent<lp::PathFollower>();
    follower->pathCreator = path;
    const auto members = static_cast<int>(state.range(0));
    for (int i = chain->Count(); i < members; ++i) AddMember(*chain, i);
    // Everyone starts lined up on the bench road, clear of the level's track objects.
    runner->GetTransform().SetPosition(follower->GetPosition(0));
    for (int i = 0; i < chain->Count(); ++i)
      chain->At(i)->GetTransform().SetPosition({200, 0, 2.5f + 1.1f * static_cast<float>(i)});
    gm->GameStart();
    std::vector<lp::Weak<lp::SceneObject>> hearts;
    auto keepHeartsAlive = [&] {
      hearts.erase(std::remove_if(hearts.begin(), hearts.end(),
                                  [](const lp::Weak<lp::SceneObject>& h) { return !h; }),
                   hearts.end());
      const glm::vec3 at = chain->liplist.back()->GetTransform().Position();
      while (hearts.size() < 30) {  // as a lip shows one: a copy of the resource over it
        lp::SceneObject* heart = lp::Instantiate("FloatHeart");
        heart->GetTransform().SetPosition(at + glm::vec3(0, 1, 0));
        heart->GetComponentInChildren<lp::TextMesh>(true)->text = "+5";
        hearts.push_back(heart);
      }
    };
    for (int i = 0; i < 120; ++i) {  // the chain lines up on the bench road
      keepHeartsAlive();
      engine.Frame(kFrame);
    }
    for (auto _ : state) {
      keepHeartsAlive();
      if (follower->distanceTravelled > 9000) follower->distanceTravelled = 100;
      engine.Frame(kFrame);
    }
    if (gm->gp != GamePhase::Play) state.SkipWithError("the run ended during the benchmark");
    state.counters["members"] = static_cast<double>(chain->Count());
    state.counters["hearts"] = static_cast<double>(hearts.size());
  }
}
BENCHMARK(BM_RunFrame)->Arg(10)->Arg(40)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  const auto at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

// A whole run of a real level (the first argument) with a chain of the given length (the
// second), steered by nobody (third argument 0: the hazards take much of the chain, and what
// they knock off lies about in piles) or by the good bot (1: the chain stays long and grows):
// from the start button until the finish or a lost chain ends the run. Each iteration is one
// run; the counters give the per-frame median and 99th percentile over the whole run, and the
// median of the frames in which the chain was still at least as long as asked.
void BM_RealLevelRun(benchmark::State& state) {
  const auto level = static_cast<int>(state.range(0));
  const auto members = static_cast<int>(state.range(1));
  const bool steered = state.range(2) != 0;
  bench::GameSetup setup;
  std::vector<double> frameMicros;
  std::vector<double> fullChainMicros;  // frames with at least `members` in the chain
  std::vector<double> chainLengths;
  size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<lp::Engine>(lp::EngineConfig{});
    if (!bench::LoadPlayScene(*engine, level, state)) break;
    engine->Frame(kFrame);
    GameManager* gm = GameManager::instance.Get();
    ModelList* chain = gm->model.Get();
    // The extra members start lined up behind the runner, as a grown chain trails it.
    const lp::Transform& runner = gm->player->GetTransform();
    for (int i = chain->Count(); i < members; ++i) {
      AddMember(*chain, i);
      chain->liplist.back()->GetTransform().SetPosition(
          runner.Position() - runner.Forward() * (1.1f * static_cast<float>(i + 1)));
    }
    gm->GameStart();
    std::optional<lipchain::Bot> bot;
    if (steered) bot.emplace(lipchain::Bot::Style::Good);
    state.ResumeTiming();
    constexpr int kMaxFrames = 60 * 120;
    for (int i = 0; i < kMaxFrames && gm->gp == GamePhase::Play; ++i) {
      const auto start = std::chrono::steady_clock::now();
      if (bot) bot->Steer(*engine);
      engine->Frame(kFrame);
      const double micros =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count();
      frameMicros.push_back(micros);
      chainLengths.push_back(chain->Count());
      if (chain->Count() >= members) fullChainMicros.push_back(micros);
      ++frames;
    }
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  if (frames == 0) return;
  state.counters["frames_per_run"] =
      static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["frame_p50_us"] = Percentile(frameMicros, 0.5);
  state.counters["frame_p99_us"] = Percentile(frameMicros, 0.99);
  // The hazards cut the chain as the run goes on: the chain's median length over the frames
  // timed, and the median of the frames in which it still had all its members.
  state.counters["members_p50"] = Percentile(chainLengths, 0.5);
  state.counters["full_chain_frames"] = static_cast<double>(fullChainMicros.size());
  state.counters["full_chain_p50_us"] = Percentile(fullChainMicros, 0.5);
}
BENCHMARK(BM_RealLevelRun)
    ->ArgNames({"level", "members", "steered"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6}, {40}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
