// The collector's HTTP face: POST /v1/events takes a batch, checks it, holds each player to a
// rate, hands the rows to the inserter and answers 200 only once they are stored. Refusals are
// 4xx with a one-line reason: 400 (not the wire format), 413 (body too large), 429 (this player
// sends too fast), and 503 when the store is down or behind, which the device retries. Slow
// clients are cut off after the read timeout. GET /health answers 200 "ok".
//   Server server(settings);
//   server.Listen("127.0.0.1", 8088);  // blocks until Stop()
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "collector/inserter.h"
#include "collector/rate_limit.h"

namespace collector {

struct Settings {
  std::string clickhouseUrl = "http://127.0.0.1:8123";
  std::string database = "lipchain";
  size_t maxBodyBytes;  // set from the wire format in the constructor
  std::chrono::seconds readTimeout{5};
  size_t handlerThreads = 32;
  RateLimit::Tuning rate;
  Inserter::Tuning insert;
  Settings();
};

struct Counters {
  std::atomic<int64_t> batches{0}, events{0}, refused{0}, limited{0}, failed{0};
};

class Server {
 public:
  explicit Server(Settings settings);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and serves until Stop(); false when the address cannot be bound.
  bool Listen(const std::string& host, int port);
  // Binds to a free port on host; returns it (or -1). Serve() then serves.
  int BindAnyPort(const std::string& host);
  bool Serve();
  bool Running() const;
  void Stop();
  const Counters& Stats() const { return counters_; }

  // What a POST of `body` would be answered, without the HTTP around it (status and text).
  struct Answer {
    int status;
    std::string text;
  };
  Answer HandleBatch(const std::string& body);

 private:
  void Route();
  Settings settings_;
  RateLimit rate_;
  Inserter inserter_;
  Counters counters_;
  struct Http;
  std::unique_ptr<Http> http_;
};

int64_t NowMs();

}  // namespace collector
