// Sends the queued analytics events to the collector in the background: batches of the oldest
// events go out over HTTP on the uploader's own thread, so no frame ever waits on the network.
// An event leaves the queue only once the collector has acknowledged (200) the batch it was in;
// a failed post is retried with a growing, jittered delay. A batch the collector refuses as
// malformed (400) would be refused forever, so it is dropped and counted instead of blocking
// everything behind it.
//   Uploader up(queue, "http://127.0.0.1:8088", playerId, [] { return UploadGate::Send; });
//   queue.Push(...); up.Notify();   ...   up.Stop(std::chrono::milliseconds(1500));
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/analytics/event_queue.h"

namespace lipchain {

// What the player's consent allows right now.
enum class UploadGate {
  Send,     // consent given, or not asked
  Hold,     // asked and not answered yet: keep the events, send nothing
  Declined  // declined: nothing is sent and the queue is emptied
};

// "http://host:port" (or https) split for the HTTP client; nothing for anything else.
struct CollectorAddress {
  std::string schemeHostPort;  // "http://127.0.0.1:8088"
  std::string pathPrefix;      // a path the collector sits under, "" or "/lipchain"
};
bool ParseCollectorUrl(const std::string& url, CollectorAddress& out, std::string& error);

struct UploadStats {
  std::atomic<int64_t> sent{0};      // events acknowledged
  std::atomic<int64_t> refused{0};   // events the collector refused as malformed, dropped
  std::atomic<int64_t> failures{0};  // posts that failed and were retried
  std::atomic<int64_t> batches{0};   // batches acknowledged
};

class Uploader {
 public:
  struct Tuning {
    size_t batchEvents = 200;
    std::chrono::milliseconds gather{250};  // lets a burst of events share one post
    std::chrono::milliseconds idle{2000};   // looks at the queue at least this often
    std::chrono::milliseconds firstRetry{250};
    std::chrono::milliseconds maxRetry{30000};
    std::chrono::milliseconds timeout{3000};  // connect, read and write each
  };

  Uploader(EventQueue& queue, CollectorAddress collector, std::string playerId,
           std::function<UploadGate()> gate, Tuning tuning);
  Uploader(EventQueue& queue, CollectorAddress collector, std::string playerId,
           std::function<UploadGate()> gate)
      : Uploader(queue, std::move(collector), std::move(playerId), std::move(gate), Tuning()) {}
  ~Uploader();  // Stop() without a drain
  Uploader(const Uploader&) = delete;
  Uploader& operator=(const Uploader&) = delete;

  // An event was queued: the uploader sends it with the next batch.
  void Notify();
  // Sends what is queued for at most `drain` (what is left stays queued for the next start),
  // then ends the thread.
  void Stop(std::chrono::milliseconds drain = std::chrono::milliseconds(0));

  const UploadStats& Stats() const { return stats_; }

 private:
  enum class PostResult { Stored, Refused, TooLarge, Retry };
  void Run();
  bool SendOneBatch();  // false when the queue was empty
  PostResult Post(const std::string& body, std::string& reason);
  // Waits for `delay`, a notification (when `wakeOnNotify`) or the stop.
  void Wait(std::chrono::milliseconds delay, bool wakeOnNotify);
  bool Stopping();
  bool Draining();  // still inside the drain time Stop() gave

  EventQueue& queue_;
  CollectorAddress collector_;
  std::string playerId_;
  std::function<UploadGate()> gate_;
  Tuning tuning_;
  UploadStats stats_;
  size_t batchEvents_;
  std::chrono::milliseconds retry_{0};
  int failuresInRow_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool notified_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point drainUntil_{};
  struct Client;
  std::unique_ptr<Client> client_;  // used only on the uploader's thread
  std::thread thread_;
};

}  // namespace lipchain
