/*
 * Puts an HTTP server in front of the batch check, the rate limit and the inserter. The
 * constructor registers the handlers, so binding can follow at once. A posted body goes through
 * HandleBatch, which passes it to CheckBatch, takes tokens from the rate limit, hands the rows to
 * the inserter and returns a status and text for the handler to send. Handlers run on a pool of
 * threads and share the limiter, the inserter and the atomic counters.
 */
#include "collector/server.h"

#include <httplib.h>

#include "collector/validate.h"
#include "collector/wire.h"

namespace collector {

// Wall-clock time, because it is compared with the time_ms a device wrote; the rate limit measures
// elapsed time on the steady clock instead.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Settings::Settings() : maxBodyBytes(wire::kMaxBodyBytes) {}

struct Server::Http {
  httplib::Server server;
};

// The members are built from settings_, not from the parameter, which has been moved from;
// settings_ must therefore stay declared before them.
Server::Server(Settings settings)
    : settings_(std::move(settings)),
      rate_(settings_.rate),
      inserter_(settings_.clickhouseUrl, settings_.database, settings_.insert),
      http_(std::make_unique<Http>()) {
  Route();
}

// http_ is declared last and so destroyed first, while the objects its handlers use still exist.
Server::~Server() { Stop(); }

// A batch refused by the check costs no tokens. Tokens are taken before the store is tried and are
// not given back, so a resend after a 503 pays again.
Server::Answer Server::HandleBatch(const std::string& body) {
  BatchCheck check = CheckBatch(body, NowMs());
  if (!check.ok) {
    ++counters_.refused;
    return {400, check.reason};
  }
  if (!rate_.Take(check.playerId, check.events, RateLimit::Clock::now())) {
    ++counters_.limited;
    return {429, "too many events from this player; slow down"};
  }
  std::string error;
  switch (inserter_.Store(std::move(check.rows), check.events, error)) {
    case Inserter::Outcome::Stored:
      ++counters_.batches;
      counters_.events += static_cast<int64_t>(check.events);
      return {200, "stored " + std::to_string(check.events)};
    case Inserter::Outcome::Busy:
      ++counters_.failed;
      return {503, error};
    case Inserter::Outcome::Failed:
      break;
  }
  ++counters_.failed;
  return {503, "not stored: " + error};
}

void Server::Route() {
  httplib::Server& s = http_->server;
  const size_t threads = settings_.handlerThreads;
  // httplib calls this when it starts to listen and owns the pool it gets.
  s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // httplib answers an over-long body with 413 before it is read whole.
  s.set_payload_max_length(settings_.maxBodyBytes);
  s.set_read_timeout(settings_.readTimeout.count(), 0);
  s.set_write_timeout(settings_.readTimeout.count(), 0);
  // A kept-alive connection occupies a pool thread while idle, so this bounds how long a silent
  // client holds one.
  s.set_keep_alive_timeout(5);
  s.set_keep_alive_max_count(1000);
  // Answers are small: waiting to fill a packet would add the peer's delayed-ack time to each.
  s.set_tcp_nodelay(true);
  // The web build posts from whatever site serves the game; ids and events are not secrets, and
  // no cookie or credential is ever read.
  s.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  // Browsers send this preflight before a cross-site POST with a JSON content type; the answer may
  // be cached for 86400 seconds, one day.
  s.Options(wire::kEventsPath, [](const httplib::Request&, httplib::Response& response) {
    response.status = 204;
    response.set_header("Access-Control-Allow-Methods", "POST");
    response.set_header("Access-Control-Allow-Headers", "Content-Type");
    response.set_header("Access-Control-Max-Age", "86400");
  });
  s.Post(wire::kEventsPath, [this](const httplib::Request& request, httplib::Response& response) {
    const Answer answer = HandleBatch(request.body);
    response.status = answer.status;
    // At the default 100 events a second, five seconds refill 500 tokens, enough for the largest
    // batch.
    if (answer.status == 429) response.set_header("Retry-After", "5");
    response.set_content(answer.text + "\n", "text/plain");
  });
  s.Get(wire::kHealthPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content("ok\n", "text/plain");
  });
  // An escaped exception answers 500 and the collector goes on serving the others.
  s.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("internal error\n", "text/plain");
      });
  // httplib also runs this for statuses a handler set itself, so only an empty body is filled in;
  // otherwise HandleBatch's reason would be lost.
  s.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) {
      const char* text = response.status == 413   ? "body too large\n"
                         : response.status == 404 ? "no such path; POST batches to /v1/events\n"
                                                  : "refused\n";
      response.set_content(text, "text/plain");
    }
  });
}

bool Server::Listen(const std::string& host, int port) { return http_->server.listen(host, port); }

// Binding apart from serving lets the caller learn the port before Serve() blocks.
int Server::BindAnyPort(const std::string& host) { return http_->server.bind_to_any_port(host); }

bool Server::Serve() { return http_->server.listen_after_bind(); }

bool Server::Running() const { return http_->server.is_running(); }

void Server::Stop() { http_->server.stop(); }

}  // namespace collector
