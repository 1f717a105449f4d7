// NextLevel's cost as the player sees it: from the call to the first drawn frame of the new
// level, in the headless renderer (the old scene torn down, the next level's scene and track
// built, its first frame run and drawn). With the in-memory store, and with the desktop's SQLite
// store, whose save of the next level number is on disk before the reload goes on.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <filesystem>
#include <memory>

#include "app/backends/sqlite_prefs.h"
#include "app/render/gl.h"
#include "app/render/headless_context.h"
#include "app/render/renderer.h"
#include "app/scene_draw.h"
#include "game/GameManager.h"
#include "game_setup.h"

namespace {

using bench::kFrame;

void BM_NextLevelToFirstFrame(benchmark::State& state) {
  const bool onDisk = state.range(0) != 0;
  constexpr int width = 540, height = 960;
  lp::Debug::SetStderrEnabled(false);  // from the store's opening on
  std::unique_ptr<lp::SqlitePrefs> sqlite;
  std::string dir;
  if (onDisk) {
    char pattern[] = "/tmp/lipchain_reload_XXXXXX";
    if (mkdtemp(pattern)) dir = pattern;
    sqlite = lp::SqlitePrefs::Open(dir + "/prefs.db");
    if (!sqlite) {
      state.SkipWithError("no SQLite store");
      return;
    }
  }
  {
    bench::GameSetup setup(sqlite.get());
    lp::render::HeadlessContext context;
    lp::render::Renderer renderer;
    if (!context.Create(width, height) || !renderer.Init()) {
      state.SkipWithError("no headless GL context");
      return;
    }
    lp::Engine engine(bench::Screen(width, height));
    if (!bench::LoadPlayScene(engine, 1, state)) return;
    lp::render::FrameDraw frame;
    auto nextLevelDrawn = [&] {
      if (GameManager* gm = GameManager::instance.Get()) gm->NextLevel();
      engine.Frame(kFrame);  // the reload happens at the end of this frame
      engine.Frame(kFrame);  // the new level's first frame
      lipchain::BuildFrameDraw(engine, frame);
      renderer.Draw(frame, width, height);
      glFinish();
    };
    engine.Frame(kFrame);
    for (int i = 0; i < 6; ++i) nextLevelDrawn();  // every track built and drawn once
    for (auto _ : state) nextLevelDrawn();
    state.counters["level"] = GameManager::instance ? GameManager::instance->curLevel : 0;
  }
  sqlite.reset();
  if (!dir.empty()) std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NextLevelToFirstFrame)
    ->ArgName("sqlite")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
