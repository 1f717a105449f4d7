#include "collector/rate_limit.h"

#include <algorithm>

namespace collector {

bool RateLimit::Take(const std::string& playerId, size_t events, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (buckets_.size() >= tuning_.maxPlayers) ForgetIdle(now);
  auto [it, fresh] = buckets_.try_emplace(playerId, Bucket{tuning_.burst, now});
  Bucket& bucket = it->second;
  if (!fresh) {
    const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
    bucket.tokens =
        std::min(tuning_.burst, bucket.tokens + std::max(0.0, seconds) * tuning_.eventsPerSecond);
    bucket.updated = std::max(bucket.updated, now);
  }
  const double wanted = static_cast<double>(events);
  if (bucket.tokens < wanted) return false;
  bucket.tokens -= wanted;
  return true;
}

void RateLimit::ForgetIdle(Clock::time_point now) {
  // A bucket that has refilled to the burst is the same as no bucket at all.
  const auto full = std::chrono::duration<double>(tuning_.burst / tuning_.eventsPerSecond);
  for (auto it = buckets_.begin(); it != buckets_.end();)
    it = now - it->second.updated >= full ? buckets_.erase(it) : std::next(it);
  // Still full of active players: forget the lot rather than grow without bound.
  if (buckets_.size() >= tuning_.maxPlayers) buckets_.clear();
}

size_t RateLimit::Players() {
  std::lock_guard<std::mutex> hold(mutex_);
  return buckets_.size();
}

}  // namespace collector
