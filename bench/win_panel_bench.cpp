// A frame of the play scene with the win panel open and 30 coins in flight to the money icon,
// beside the same frame with no panel and no coins: the difference is what the screens cost.
// Every timed frame is a real one (1/60 s of game time: the physics steps, the tweens and the
// flight move on). A flight lasts half a second, so before one lands a new one is launched, as
// the panel's button launches it but without the level change that follows the button, outside
// the timing: every timed frame has the coins in the air.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/FlyCoin.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "game_setup.h"
#include "ui/PlayUI.h"

namespace {

using bench::kFrame;
constexpr int kCoins = 30;        // 300 / 10
constexpr int kLaunchFrames = 2;  // frames a new flight takes to set its coins off

size_t CoinsIn(lp::SceneObject* canvas) {
  return canvas != nullptr ? canvas->GetComponentsInChildren<FlyCoin>().size() : 0;
}

void BM_FinishedLevelFrame(benchmark::State& state) {
  const bool withPanel = state.range(0) != 0;
  bench::GameSetup setup;
  lp::Engine engine(bench::Screen(540, 960));
  if (!bench::LoadPlayScene(engine, 1, state)) return;
  engine.Frame(kFrame);
  GameManager* gm = GameManager::instance.Get();
  PlayUI* ui = gm->playUI.Get();
  gm->GameStart();
  gm->SetPhase(GamePhase::GameOver);  // where a finale leaves the game when it opens the panel
  lp::Weak<lp::SceneObject> canvas = lp::FindObject("Canvas");
  if (withPanel) {
    ui->WinUI("300");
    for (int i = 0; i < 30; ++i) engine.Frame(kFrame);  // the pop-in settles
  }
  // Frames of a flight that are timed: its coins are all made and none has landed.
  const int timedPerFlight = static_cast<int>(G::FLY_COINS_DURATION / kFrame) - kLaunchFrames - 2;
  int flightFrame = 0;
  const auto launch = [&] {
    // The flight in the air first lands and its coins go.
    for (int i = 0; i < 120 && CoinsIn(canvas.Get()) > 0; ++i) engine.Frame(kFrame);
    gm->FlyCoins(kCoins * 10, kCoins, ui->GetTransform().Position());
    for (int i = 0; i < kLaunchFrames; ++i) engine.Frame(kFrame);
    flightFrame = 0;
    return CoinsIn(canvas.Get()) == kCoins;
  };
  if (withPanel && !launch()) {
    state.SkipWithError("the win panel set off no coin flight of 30 coins");
    return;
  }
  const double gameStart = engine.Now();
  for (auto _ : state) {
    if (withPanel && ++flightFrame > timedPerFlight) {
      state.PauseTiming();
      const bool flying = launch();
      state.ResumeTiming();
      if (!flying) {
        state.SkipWithError("a new coin flight did not set off 30 coins");
        break;
      }
      ++flightFrame;
    }
    engine.Frame(kFrame);
  }
  if (withPanel && CoinsIn(canvas.Get()) != kCoins)
    state.SkipWithError("the coins landed during a timed frame");
  state.counters["coins"] = withPanel ? kCoins : 0;
  // Game time per timed frame and the flights between them: 16.7 ms shows real frames ran.
  state.counters["game_ms"] = (engine.Now() - gameStart) * 1e3 /
                              static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_FinishedLevelFrame)
    ->ArgName("win_panel_and_coins")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
