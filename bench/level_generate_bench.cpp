// A level made from its number against a hand-made one: making level 5,000's track and building
// it under the plane, beside reading and building level 1's file. The making alone is measured
// too, so the cost of generation shows apart from the building both share.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "game_setup.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"
#include "runner/GameSceneManager.h"
#include "runner/LevelGenerator.h"

namespace {

using bench::kFrame;

// Loads one track per iteration into a fresh loader, the way the play scene does, and destroys
// it again so every iteration builds from nothing.
template <class Load>
void LoadTracks(benchmark::State& state, Load load) {
  bench::GameSetup setup;
  lp::Engine engine(bench::Screen(540, 960));
  for (auto _ : state) {
    lp::SceneObject* plane = engine.CreateObject("Plane");
    auto* loader = engine.CreateObject("Loader")->AddComponent<GameSceneManager>();
    loader->plane = plane;
    load(*loader);
    benchmark::DoNotOptimize(loader->pathTotalLength);
    state.PauseTiming();
    lp::Destroy(&loader->Owner());
    lp::Destroy(plane);
    engine.Frame(kFrame);
    state.ResumeTiming();
  }
}

void BM_LoadHandMadeLevel1(benchmark::State& state) {
  LoadTracks(state, [](GameSceneManager& loader) { loader.InitSceneModel("level/path1"); });
}
BENCHMARK(BM_LoadHandMadeLevel1)->Unit(benchmark::kMillisecond);

void BM_GenerateAndLoadLevel5000(benchmark::State& state) {
  LoadTracks(state, [](GameSceneManager& loader) { loader.InitGeneratedLevel(5000); });
}
BENCHMARK(BM_GenerateAndLoadLevel5000)->Unit(benchmark::kMillisecond);

void BM_GenerateLevel5000Only(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LevelGenerator::TrackFor(5000));
}
BENCHMARK(BM_GenerateLevel5000Only)->Unit(benchmark::kMillisecond);

}  // namespace
