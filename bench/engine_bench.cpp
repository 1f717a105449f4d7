// Engine frame cost with a busy scene: 500 objects whose components tick every frame, 200 running
// tweens and 100 waiting routines. A play frame must leave the budget to the game and renderer.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/tween.h"

namespace {

class Ticker final : public lp::Component {
 public:
  float phase = 0;
  void Update() override { phase += 0.016f; }
};

// Waits a long time, over and over, like a spawner between waves.
lp::Routine LongWait() {
  for (;;) co_await lp::WaitForSeconds{30.0f};
}

// Keeps one tween running on the target: when it finishes, the next starts.
void StartTween(Ticker* ticker) {
  lp::Tweens::Float(
      ticker, [ticker] { return ticker->phase; }, [ticker](float v) { ticker->phase = v; },
      ticker->phase + 1.0f, 20.0f)
      .SetEase(lp::Ease::Linear)
      .OnComplete([ticker] { StartTween(ticker); });
}

void BM_EngineFrame(benchmark::State& state) {
  lp::Debug::SetStderrEnabled(false);
  lp::Engine engine;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < 500; ++i) {
    lp::SceneObject* o = engine.CreateObject("Object");
    o->GetTransform().SetPosition({0, 0, static_cast<float>(i)});
    tickers.push_back(o->AddComponent<Ticker>());
  }
  for (int i = 0; i < 200; ++i) StartTween(tickers[static_cast<size_t>(i)]);
  for (int i = 0; i < 100; ++i) tickers[static_cast<size_t>(200 + i)]->StartRoutine(LongWait());
  for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);  // past every first Start
  for (auto _ : state) engine.Frame(1.0f / 60.0f);
  state.counters["tweens"] = static_cast<double>(lp::Tweens::ActiveCount());
  lp::Debug::SetStderrEnabled(true);
}
BENCHMARK(BM_EngineFrame);

}  // namespace
