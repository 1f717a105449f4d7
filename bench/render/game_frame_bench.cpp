// Frames of the real game, drawn headless: the play scene five seconds into a run of the first
// level (road, track objects, the chain, floating hearts, the HUD), at the default window size and
// at phone resolution. A game frame is the draw list built from the scene and then drawn; the
// list building is also timed alone, the renderer is set against a bare renderer drawing the
// same triangles, and a level change is timed from NextLevel to the next level's first frame.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/bot.h"
#include "app/render/draw_check.h"
#include "app/render/gl.h"
#include "app/render/headless_context.h"
#include "app/render/renderer.h"
#include "app/scene_draw.h"
#include "game/GameManager.h"
#include "game_setup.h"
#include "render/bare_renderer.h"

namespace {

using bench::kFrame;
using Clock = std::chrono::steady_clock;

// A GL context of its own (current from here on), a renderer and the play scene of a level.
struct Game {
  bench::GameSetup setup;
  lp::render::HeadlessContext context;
  lp::render::Renderer renderer;
  std::unique_ptr<lp::Engine> engine;
  lp::render::FrameDraw frame;
  int width = 0, height = 0;

  ~Game() { engine.reset(); }  // first, while the GL context and the preferences are still there

  // Empty on success, else why the game could not be set up.
  const char* Start(int widthPx, int level, int runFrames) {
    width = widthPx;
    height = widthPx * 16 / 9;
    if (!context.Create(width, height) || !renderer.Init()) return "no headless GL context";
    engine = std::make_unique<lp::Engine>(bench::Screen(width, height));
    if (!bench::LoadPlayScene(*engine, level)) return "PlayScene did not load";
    engine->Frame(kFrame);
    if (GameManager* gm = GameManager::instance.Get()) gm->GameStart();
    for (int i = 0; i < runFrames; ++i) engine->Frame(kFrame);
    DrawFrame();
    DrawFrame();  // shaders and textures settle first
    return nullptr;
  }

  void DrawFrame() {
    lipchain::BuildFrameDraw(*engine, frame);
    renderer.Draw(frame, width, height);
    glFinish();
  }

  void RequireDrawn(benchmark::State& state) {
    const std::string fault = lp::render::CheckDrawn(context, renderer, frame, width, height);
    if (!fault.empty()) state.SkipWithError(fault.c_str());
  }
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  const auto at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_GameFrame(benchmark::State& state) {
  Game game;
  const int level = static_cast<int>(state.range(1));
  if (const char* fault = game.Start(static_cast<int>(state.range(0)), level, 300)) {
    state.SkipWithError(fault);
    return;
  }
  for (auto _ : state) game.DrawFrame();
  game.RequireDrawn(state);
  state.SetLabel("level " + std::to_string(level));
  const lp::render::RenderStats stats = game.renderer.LastStats();
  state.counters["meshes"] = stats.meshDraws;
  state.counters["triangles"] = stats.triangles;
  state.counters["sprite_batches"] = stats.spriteBatches;
}
// Level 6 has the most track objects of the six.
BENCHMARK(BM_GameFrame)
    ->Args({540, 1})
    ->Args({1080, 1})
    ->Args({1080, 6})
    ->ArgNames({"width", "level"})
    ->Unit(benchmark::kMillisecond);

// Turning the scene into the renderer's draw list, alone.
void BM_BuildFrameDraw(benchmark::State& state) {
  Game game;
  if (const char* fault = game.Start(1080, 1, 300)) {
    state.SkipWithError(fault);
    return;
  }
  for (auto _ : state) {
    lipchain::BuildFrameDraw(*game.engine, game.frame);
    benchmark::DoNotOptimize(game.frame.meshes.data());
  }
  if (game.frame.meshes.empty()) state.SkipWithError("the draw list holds no meshes");
  state.counters["meshes"] = static_cast<double>(game.frame.meshes.size());
  state.counters["ui_items"] = static_cast<double>(game.frame.ui.size());
}
BENCHMARK(BM_BuildFrameDraw)->Unit(benchmark::kMicrosecond);

// The renderer against a bare renderer drawing the same triangles, alternated frame by frame so
// that both see the same machine; the ratio of their medians is the renderer's overhead.
void BM_RendererVsBare(benchmark::State& state) {
  Game game;
  if (const char* fault = game.Start(1080, 1, 300)) {
    state.SkipWithError(fault);
    return;
  }
  lp::render::bench::BareRenderer bare;
  if (!bare.Init()) {
    state.SkipWithError("the bare renderer's shader does not build");
    return;
  }
  bare.Prepare(game.frame, game.renderer.GatherSprites(game.frame, game.width, game.height));
  for (int i = 0; i < 3; ++i) {
    bare.Draw(game.frame, game.width, game.height);
    glFinish();
  }
  std::vector<double> ours, floor, ratios;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    game.renderer.Draw(game.frame, game.width, game.height);
    glFinish();
    const Clock::time_point middle = Clock::now();
    bare.Draw(game.frame, game.width, game.height);
    glFinish();
    const Clock::time_point end = Clock::now();
    ours.push_back(Ms(middle - start));
    floor.push_back(Ms(end - middle));
    ratios.push_back(ours.back() / std::max(floor.back(), 1e-6));
  }
  game.renderer.Draw(game.frame, game.width, game.height);
  game.RequireDrawn(state);
  state.counters["renderer_ms"] = Percentile(ours, 0.5);
  state.counters["bare_ms"] = Percentile(floor, 0.5);
  state.counters["ratio"] = Percentile(ratios, 0.5);
  state.counters["ratio_p10"] = Percentile(ratios, 0.1);
  state.counters["ratio_p90"] = Percentile(ratios, 0.9);
}
BENCHMARK(BM_RendererVsBare)->Unit(benchmark::kMillisecond);

// From GameManager::NextLevel to the first drawn frame of the level given as the argument: the
// scene reload at the end of the frame, the new scene's first frame, its draw list and its draw.
void BM_NextLevel(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  Game game;
  if (const char* fault = game.Start(540, level - 1, 10)) {
    state.SkipWithError(fault);
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    GameManager* gm = GameManager::instance.Get();
    if (gm == nullptr) {
      state.SkipWithError("no GameManager");
      break;
    }
    gm->curLevel = level - 1;
    state.ResumeTiming();
    gm->NextLevel();
    game.engine->Frame(kFrame);  // the reload happens at the end of this frame
    game.engine->Frame(kFrame);  // the new level's first frame
    game.DrawFrame();
  }
  game.RequireDrawn(state);
  if (GameManager* gm = GameManager::instance.Get(); gm != nullptr && gm->curLevel != level) {
    state.SkipWithError("the next level is not the one asked for");
  }
}
BENCHMARK(BM_NextLevel)->DenseRange(2, 6)->Unit(benchmark::kMillisecond);

// A whole run of level 2, start to finish, steered by the good bot, timed per frame as the web
// page's ?stats times it: the engine's frame (logic) and building plus issuing the draw
// (drawing), averaged over every frame after the first, at a phone's 1170x2532. Mesa's software
// rasteriser draws inside those calls, so drawing is reported twice: by the clock, and as this
// thread's own CPU time (the part a GPU driver would also cost, roughly). A run that does not
// reach the finish fails the benchmark: it would time a shorter, emptier run.
void BM_RunLogicAndDraw(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = width * 2532 / 1170;
  bench::GameSetup setup;
  lp::render::HeadlessContext context;
  lp::render::Renderer renderer;
  if (!context.Create(width, height) || !renderer.Init()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  double logicMs = 0, drawMs = 0, drawCpuMs = 0;
  int64_t frames = 0;
  const auto threadMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  for (auto _ : state) {
    lp::Engine engine(bench::Screen(width, height));
    if (!bench::LoadPlayScene(engine, 2, state)) return;
    lp::render::FrameDraw frame;
    lipchain::Bot bot(lipchain::Bot::Style::Good);
    bool started = false;
    bool finished = false;
    for (int i = 0; i < 6000 && !finished; ++i) {
      const auto start = Clock::now();
      if (started) bot.Steer(engine);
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
      } else {
        finished = gm->gp == GamePhase::GameOver;
      }
    }
    glFinish();
    if (!finished) {
      state.SkipWithError("the run of level 2 did not reach its finish");
      return;
    }
  }
  state.counters["logic_ms"] = logicMs / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["draw_ms"] = drawMs / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["draw_cpu_ms"] = drawCpuMs / static_cast<double>(std::max<int64_t>(frames, 1));
  state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RunLogicAndDraw)->Arg(1170)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
