#include "app/save_retry.h"

#include "app/backends/sqlite_prefs.h"
#include "platform/engine.h"

namespace lipchain {

struct SaveRetry::State {
  lp::SqlitePrefs* prefs = nullptr;  // null once the SaveRetry is gone
  double nextTry = -1;               // engine time of the next try; < 0 while nothing waits
};

SaveRetry::SaveRetry(lp::Engine& engine, lp::SqlitePrefs& prefs)
    : state_(std::make_shared<State>()) {
  state_->prefs = &prefs;
  Schedule(engine, state_);
}

SaveRetry::~SaveRetry() { state_->prefs = nullptr; }

// Runs at the end of every frame and queues itself for the next one.
void SaveRetry::Schedule(lp::Engine& engine, const std::shared_ptr<State>& state) {
  engine.RunAtEndOfFrame([&engine, state] {
    if (!state->prefs) return;
    if (!state->prefs->BusySaveWaiting()) {
      state->nextTry = -1;
    } else if (state->nextTry < 0) {
      state->nextTry = engine.Now() + kRetrySeconds;
    } else if (engine.Now() >= state->nextTry) {
      state->nextTry = state->prefs->RetryBusySave() ? -1 : engine.Now() + kRetrySeconds;
    }
    Schedule(engine, state);
  });
}

}  // namespace lipchain
