/*
 * Turns a collector address into a host and a path, then runs one thread that moves events from
 * the queue to that collector as JSON posts. The thread's loop asks the consent gate, lets
 * SendOneBatch peek, post and remove, and then sleeps or goes straight on. Backoff and batch size
 * belong to that thread alone. The mutex guards only the notify flag, the stop flag and the drain
 * deadline, through which other threads steer the loop.
 */
#include "app/analytics/uploader.h"

#include <httplib.h>

#include <random>

#include "collector/wire.h"
#include "platform/log.h"

namespace lipchain {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

bool ParseCollectorUrl(const std::string& url, CollectorAddress& out, std::string& error) {
  const size_t scheme = url.find("://");
  const std::string protocol = scheme == std::string::npos ? "" : url.substr(0, scheme);
  if (protocol != "http" && protocol != "https") {
    error = "--collector: not an http:// or https:// address: " + url;
    return false;
  }
  const size_t hostStart = scheme + 3;
  const size_t slash = url.find('/', hostStart);
  // With no slash the subtraction still yields a huge count, which substr clamps to the end of the
  // string.
  const std::string host = url.substr(hostStart, slash - hostStart);
  if (host.empty() || host.find_first_of(" \t\r\n@?#") != std::string::npos) {
    error = "--collector: no host in " + url;
    return false;
  }
  out.schemeHostPort = protocol + "://" + host;
  out.pathPrefix = slash == std::string::npos ? "" : url.substr(slash);
  while (!out.pathPrefix.empty() && out.pathPrefix.back() == '/') out.pathPrefix.pop_back();
  return true;
}

// Defined here so that httplib stays out of the header; the destructor must stay in this file too,
// where the type is complete.
struct Uploader::Client {
  explicit Client(const std::string& schemeHostPort) : http(schemeHostPort) {}
  httplib::Client http;
};

Uploader::Uploader(EventQueue& queue, CollectorAddress collector, std::string playerId,
                   std::function<UploadGate()> gate, Tuning tuning)
    : queue_(queue),
      collector_(std::move(collector)),
      playerId_(std::move(playerId)),
      gate_(std::move(gate)),
      tuning_(tuning),
      batchEvents_(std::min(tuning.batchEvents, wire::kMaxEventsPerBatch)),
      client_(std::make_unique<Client>(collector_.schemeHostPort)) {
  const auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(tuning_.timeout);
  client_->http.set_connection_timeout(timeout);
  client_->http.set_read_timeout(timeout);
  client_->http.set_write_timeout(timeout);
  client_->http.set_keep_alive(true);
  client_->http.set_tcp_nodelay(true);
  // Started last, because Run uses the client and its timeouts at once.
  thread_ = std::thread([this] { Run(); });
}

Uploader::~Uploader() { Stop(); }

void Uploader::Notify() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    notified_ = true;
  }
  wake_.notify_one();
}

void Uploader::Stop(milliseconds drain) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Only the first call sets the deadline, so the destructor's Stop() cannot change an earlier
    // drain.
    if (!stopping_) drainUntil_ = Clock::now() + drain;
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool Uploader::Draining() {
  std::lock_guard<std::mutex> hold(mutex_);
  return Clock::now() < drainUntil_;
}

void Uploader::Wait(milliseconds delay, bool wakeOnNotify) {
  std::unique_lock<std::mutex> hold(mutex_);
  // The flag catches a Notify that came between the empty peek and this wait. When `wakeOnNotify`
  // is false the flag stays set, so the next idle wait returns at once.
  wake_.wait_for(hold, delay, [&] { return stopping_ || (wakeOnNotify && notified_); });
  if (wakeOnNotify) notified_ = false;
}

bool Uploader::Stopping() {
  std::lock_guard<std::mutex> hold(mutex_);
  return stopping_;
}

void Uploader::Run() {
  for (;;) {
    const bool stopping = Stopping();
    if (stopping && !Draining()) return;
    // Asked before each batch, so a changed answer takes effect from the next post on.
    const UploadGate gate = gate_ ? gate_() : UploadGate::Send;
    if (gate != UploadGate::Send) {
      // Declined: nothing of the player's leaves the device. Not answered yet: kept, not sent.
      if (gate == UploadGate::Declined) queue_.Clear();
      if (stopping) return;
      Wait(tuning_.idle, true);
      continue;
    }
    if (!SendOneBatch()) {  // nothing queued
      if (stopping) return;
      Wait(tuning_.idle, true);
      Wait(tuning_.gather, false);
      continue;
    }
    if (retry_.count() > 0) {
      if (stopping) return;  // what is left waits for the next start
      // New events do not cut the backoff short; only Stop does.
      Wait(retry_, false);
    }
  }
}

bool Uploader::SendOneBatch() {
  // Peek leaves the events queued until Remove below, so a failed post loses nothing.
  std::vector<QueuedEvent> batch = queue_.Peek(batchEvents_);
  if (batch.empty()) return false;
  std::string body;
  body.reserve(64 + batch.size() * 256);
  // The id and the event bodies go in unescaped: the id must need no escaping and each body must
  // already be valid JSON.
  body += "{\"player_id\":\"" + playerId_ + "\",\"events\":[";
  for (size_t i = 0; i < batch.size(); ++i) {
    if (i) body += ',';
    body += batch[i].body;
  }
  body += "]}";
  std::string reason;
  const PostResult result = Post(body, reason);
  // Halves 200 to 100, 50 and so on. A single event that is still too large falls through and is
  // dropped, or it would block the queue.
  if (result == PostResult::TooLarge && batchEvents_ > 1) {
    batchEvents_ = std::max<size_t>(1, batchEvents_ / 2);  // and send again at once
    return true;
  }
  if (result == PostResult::Stored || result == PostResult::Refused ||
      result == PostResult::TooLarge) {
    queue_.Remove(batch);
    const auto count = static_cast<int64_t>(batch.size());
    if (result == PostResult::Stored) {
      batchEvents_ = std::min(tuning_.batchEvents, wire::kMaxEventsPerBatch);
      stats_.sent += count;
      ++stats_.batches;
    } else {
      stats_.refused += count;
      lp::Debug::LogError("analytics: the collector refused " + std::to_string(count) +
                          " event(s) as malformed (" + reason + "); they were dropped");
    }
    retry_ = milliseconds(0);
    failuresInRow_ = 0;
    return true;
  }
  ++stats_.failures;
  // Exponential backoff with jitter, so a fleet of devices does not come back in step.
  const int64_t base = tuning_.firstRetry.count() << std::min(failuresInRow_, 16);
  // With the default tuning the first failure waits 125 to 250 ms and the third 500 to 1000. The
  // eighth reaches 250 << 7 = 32000, is capped at 30000 and waits 15 to 30 seconds. The shift
  // stops at 16 to keep the product in range.
  const int64_t capped = std::min<int64_t>(base, tuning_.maxRetry.count());
  static thread_local std::mt19937 jitter{std::random_device{}()};
  retry_ = milliseconds(capped / 2 + std::uniform_int_distribution<int64_t>(0, capped / 2)(jitter));
  if (failuresInRow_++ == 0)
    lp::Debug::LogWarning("analytics: the collector did not take a batch (" + reason +
                          "); retrying with backoff");
  // True even after a failure, since false means an empty queue; Run tells the two apart by
  // `retry_`.
  return true;
}

Uploader::PostResult Uploader::Post(const std::string& body, std::string& reason) {
  const std::string path = collector_.pathPrefix + wire::kEventsPath;
  httplib::Result response = client_->http.Post(path.c_str(), body, "application/json");
  // No answer does not prove that nothing was stored: if only the reply was lost, the same events
  // are sent again.
  if (!response) {
    reason = httplib::to_string(response.error());
    return PostResult::Retry;
  }
  const int status = response->status;
  reason = "HTTP " + std::to_string(status) + " " + response->body.substr(0, 200);
  if (status == 200) return PostResult::Stored;
  if (status == 413) return PostResult::TooLarge;
  if (status == 400) return PostResult::Refused;
  return PostResult::Retry;  // 429, 5xx, an unexpected answer: the next try may succeed
}

}  // namespace lipchain
