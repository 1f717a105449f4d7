// Tries a save that met another program's lock on the store (a backup or sync tool reading the
// file) again every kRetrySeconds from the frame loop, instead of leaving it to the next save
// point: a player idling on the start screen after a busy save might otherwise hold unsaved coins
// until the system ends the game. A retry never waits for the lock, so no frame stalls on it.
//   SaveRetry retry(engine, prefs);  // lives as long as both
#pragma once

#include <memory>

namespace lp {
class Engine;
class SqlitePrefs;
}  // namespace lp

namespace lipchain {

class SaveRetry {
 public:
  static constexpr double kRetrySeconds = 1.0;

  SaveRetry(lp::Engine& engine, lp::SqlitePrefs& prefs);
  ~SaveRetry();
  SaveRetry(const SaveRetry&) = delete;
  SaveRetry& operator=(const SaveRetry&) = delete;

 private:
  struct State;
  static void Schedule(lp::Engine& engine, const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;  // shared with the work queued on the engine
};

}  // namespace lipchain
