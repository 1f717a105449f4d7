// A per-player allowance of events: a token bucket per player id, refilled over time. One
// install that floods the collector (a bug, a replayed queue, someone scripting the endpoint) is
// told to slow down (429) without taking anything from the others. The buckets live in memory
// only: a restarted collector starts everyone full, which costs nothing but a short burst.
//   RateLimit limit({100, 5000});
//   if (!limit.Take(playerId, events, now)) answer 429
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace collector {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  struct Tuning {
    double eventsPerSecond = 100;  // the steady rate one player may keep up
    double burst = 5000;           // what a player may send at once after a quiet spell
    size_t maxPlayers = 200000;    // idle buckets are forgotten past this many
  };

  explicit RateLimit(Tuning tuning) : tuning_(tuning) {}

  // Takes `events` tokens from the player's bucket; false (and nothing taken) when it holds
  // fewer. A batch larger than the burst is never allowed.
  bool Take(const std::string& playerId, size_t events, Clock::time_point now);
  size_t Players();

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  void ForgetIdle(Clock::time_point now);

  Tuning tuning_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace collector
