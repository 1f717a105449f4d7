// A frame of the real game, drawn headless: the play scene five seconds into a run of the first
// level (road, track objects, the chain, floating hearts, the HUD), at the default window size and
// at phone resolution. It shows what the synthetic frame cannot: the game's own scene.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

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

// A whole run of level 2, start to finish, timed per frame as the web page's ?stats times it:
// the engine's frame (logic) and building plus issuing the draw (drawing), averaged over every
// frame after the first, at a phone's 1170x2532. Mesa's software rasteriser draws inside those
// calls, so drawing is reported twice: by the clock, and as this thread's own CPU time (the
// part a GPU driver would also cost, roughly).
void BM_RunLogicAndDraw(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = width * 2532 / 1170;
  lp::Debug::SetStderrEnabled(false);
  lp::MemoryPrefs prefs;
  lp::Prefs::SetBackend(&prefs);
  lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
  lp::render::HeadlessContext context;
  lp::render::Renderer renderer;
  if (!context.Create(width, height) || !renderer.Init()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double logicMs = 0, drawMs = 0, drawCpuMs = 0;
  int64_t frames = 0;
  const auto threadMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  for (auto _ : state) {
    lp::Prefs::SetInt(G::LEVEL, 2);
    lp::EngineConfig config;
    config.screenWidth = width;
    config.screenHeight = height;
    lp::Engine engine(config);
    if (!engine.LoadSceneNow("PlayScene")) {
      state.SkipWithError("PlayScene did not load");
      return;
    }
    lp::render::FrameDraw frame;
    bool started = false;
    for (int i = 0; i < 3000; ++i) {
      const auto start = Clock::now();
      engine.Frame(kFrame);
      const auto logicEnd = Clock::now();
      const double cpuStart = threadMs();
      lipchain::BuildFrameDraw(engine, frame);
      renderer.Draw(frame, width, height);
      const auto drawEnd = Clock::now();
      if (i > 0) {
        logicMs += std::chrono::duration<double, std::milli>(logicEnd - start).count();
        drawMs += std::chrono::duration<double, std::milli>(drawEnd - logicEnd).count();
        drawCpuMs += threadMs() - cpuStart;
        ++frames;
      }
      GameManager* gm = GameManager::instance.Get();
      if (!gm) break;
      if (!started) {
        gm->GameStart();
        started = true;
      } else if (gm->gp == GamePhase::GameOver) {
        break;
      }
    }
    glFinish();
  }
  state.counters["logic_ms"] = logicMs / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["draw_ms"] = drawMs / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["draw_cpu_ms"] = drawCpuMs / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  lp::Prefs::SetBackend(nullptr);
}
BENCHMARK(BM_RunLogicAndDraw)->Arg(1170)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
