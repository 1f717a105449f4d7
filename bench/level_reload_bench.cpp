// NextLevel's reload without drawing: the old scene torn down, the next level's scene and track
// built and its first frame run. The drawn version is in bench/render/level_reload_bench.cpp;
// the difference between the two is the first frame's drawing.
#include <benchmark/benchmark.h>

#include "game/GameManager.h"
#include "game_setup.h"

namespace {

using bench::kFrame;

void BM_NextLevelLogic(benchmark::State& state) {
  bench::GameSetup setup;
  lp::Engine engine(bench::Screen(540, 960));
  if (!bench::LoadPlayScene(engine, 1, state)) return;
  auto nextLevel = [&] {
    if (GameManager* gm = GameManager::instance.Get()) gm->NextLevel();
    engine.Frame(kFrame);  // the reload happens at the end of this frame
    engine.Frame(kFrame);  // the new level's first frame
  };
  engine.Frame(kFrame);
  for (int i = 0; i < 6; ++i) nextLevel();
  for (auto _ : state) nextLevel();
}
BENCHMARK(BM_NextLevelLogic)->Unit(benchmark::kMillisecond);

}  // namespace
