// A frame of the real game, drawn headless: the play scene five seconds into a run of the first
// level (road, track objects, the chain, floating hearts, the HUD), at the default window size and
// at phone resolution. It shows what the synthetic frame cannot: the game's own scene.
#include <benchmark/benchmark.h>

#include "app/render/gl.h"
#include "app/render/headless_context.h"
#include "app/render/renderer.h"
#include "app/scene_draw.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_GameFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = width * 16 / 9;
  lp::Debug::SetStderrEnabled(false);
  lp::MemoryPrefs prefs;
  lp::Prefs::SetBackend(&prefs);
  lp::Prefs::SetInt(G::LEVEL, 1);
  lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
  lp::render::HeadlessContext context;
  lp::render::Renderer renderer;
  if (!context.Create(width, height) || !renderer.Init()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  {
    lp::EngineConfig config;
    config.screenWidth = width;
    config.screenHeight = height;
    lp::Engine engine(config);
    if (!engine.LoadSceneNow("PlayScene")) {
      state.SkipWithError("PlayScene did not load");
      return;
    }
    engine.Frame(kFrame);
    if (GameManager* gm = GameManager::instance.Get()) gm->GameStart();
    for (int i = 0; i < 300; ++i) engine.Frame(kFrame);
    lp::render::FrameDraw frame;
    lipchain::BuildFrameDraw(engine, frame);
    for (int i = 0; i < 3; ++i) {  // shaders and textures settle first
      renderer.Draw(frame, width, height);
      glFinish();
    }
    for (auto _ : state) {
      renderer.Draw(frame, width, height);
      glFinish();
    }
    const lp::render::RenderStats stats = renderer.LastStats();
    state.counters["meshes"] = stats.meshDraws;
    state.counters["triangles"] = stats.triangles;
    state.counters["sprite_batches"] = stats.spriteBatches;
  }
  lp::Prefs::SetBackend(nullptr);
}
BENCHMARK(BM_GameFrame)
    ->Arg(540)
    ->Arg(1080)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
