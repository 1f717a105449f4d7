// A frame of the play scene with the win panel open and 30 coins in flight to the money icon,
// beside the same frame with no panel and no coins: the difference is what the screens cost.
// The measured frames take no game time, so the coins stay in the air however many iterations
// run (the flight counts game time; what a frame costs does not depend on it).
#include <benchmark/benchmark.h>

#include "core/FlyCoin.h"
#include "game/GameManager.h"
#include "game_setup.h"
#include "ui/PlayUI.h"

namespace {

using bench::kFrame;
constexpr float kStill = 0.0f;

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
  if (withPanel) {
    ui->WinUI("300");
    for (int i = 0; i < 30; ++i) engine.Frame(kFrame);  // the pop-in settles
    ui->NoThank();                                      // 300 / 10 = 30 coins
  }
  for (int i = 0; i < 10; ++i) engine.Frame(kStill);
  lp::Weak<lp::SceneObject> canvas = lp::FindObject("Canvas");
  const size_t coins = canvas->GetComponentsInChildren<FlyCoin>().size();
  for (auto _ : state) engine.Frame(kStill);
  if (!canvas || canvas->GetComponentsInChildren<FlyCoin>().size() != coins)
    state.SkipWithError("the coins landed during the benchmark");
  state.counters["coins"] = static_cast<double>(coins);
}
BENCHMARK(BM_FinishedLevelFrame)
    ->ArgName("win_panel_and_coins")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
