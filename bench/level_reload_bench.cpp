// NextLevel's reload without drawing: the old scene torn down, the next level's scene and track
// built and its first frame run. The drawn version is in bench/render/level_reload_bench.cpp;
// the difference between the two is the first frame's drawing.
#include <benchmark/benchmark.h>

#include "core/G.h"
#include "game/GameManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_NextLevelLogic(benchmark::State& state) {
  lp::Debug::SetStderrEnabled(false);
  lp::MemoryPrefs prefs;
  lp::Prefs::SetBackend(&prefs);
  lp::Prefs::SetInt(G::LEVEL, 1);
  lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
  {
    lp::EngineConfig config;
    config.screenWidth = 540;
    config.screenHeight = 960;
    lp::Engine engine(config);
    if (!engine.LoadSceneNow("PlayScene")) {
      state.SkipWithError("PlayScene did not load");
      return;
    }
    auto nextLevel = [&] {
      if (GameManager* gm = GameManager::instance.Get()) gm->NextLevel();
      engine.Frame(kFrame);  // the reload happens at the end of this frame
      engine.Frame(kFrame);  // the new level's first frame
    };
    engine.Frame(kFrame);
    for (int i = 0; i < 6; ++i) nextLevel();
    for (auto _ : state) nextLevel();
  }
  lp::Prefs::SetBackend(nullptr);
}
BENCHMARK(BM_NextLevelLogic)->Unit(benchmark::kMillisecond);

}  // namespace
