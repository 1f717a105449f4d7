// The set-up the game benchmarks share: the log kept off stderr, a preferences store, the
// shipped assets, and the play scene of a level on an engine with a phone-shaped screen.
//   bench::GameSetup setup;                          // before the engine, so it outlives it
//   lp::Engine engine(bench::Screen(540, 960));
//   if (!bench::LoadPlayScene(engine, 1, state)) return;
#pragma once

#include <benchmark/benchmark.h>

#include "core/G.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"

namespace bench {

inline constexpr float kFrame = 1.0f / 60.0f;

// Installs `store` as the preferences (an in-memory one of its own if none is given) and lets
// it go again on destruction.
class GameSetup {
 public:
  explicit GameSetup(lp::PrefsBackend* store = nullptr) {
    lp::Debug::SetStderrEnabled(false);
    lp::Prefs::SetBackend(store ? store : &memory_);
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
  }
  ~GameSetup() { lp::Prefs::SetBackend(nullptr); }
  GameSetup(const GameSetup&) = delete;
  GameSetup& operator=(const GameSetup&) = delete;

 private:
  lp::MemoryPrefs memory_;
};

inline lp::EngineConfig Screen(int width, int height) {
  lp::EngineConfig config;
  config.screenWidth = width;
  config.screenHeight = height;
  return config;
}

// Saves `level` as the one to play and loads the play scene; false if it did not load.
inline bool LoadPlayScene(lp::Engine& engine, int level) {
  lp::Prefs::SetInt(G::LEVEL, level);
  return engine.LoadSceneNow("PlayScene");
}

// The same, skipping the benchmark with the reason if the scene did not load.
inline bool LoadPlayScene(lp::Engine& engine, int level, benchmark::State& state) {
  if (LoadPlayScene(engine, level)) return true;
  state.SkipWithError("PlayScene did not load");
  return false;
}

}  // namespace bench
