// lipchain-loadgen: simulated players posting batches to a collector at once, to measure how many
// events per second one collector stores and how long a post waits for its acknowledgement.
//   lipchain-loadgen --collector http://127.0.0.1:8088 --clients 32 --batch 100 --seconds 20
// Prints events stored per second and the post-to-acknowledgement p50, p99 and max.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "collector/server.h"
#include "collector/wire_text.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Plan {
  std::string collector = "http://127.0.0.1:8088";
  int clients = 32;  // posts in flight at once
  int batch = 100;   // events per post
  int seconds = 10;
  int playersPerClient = 50;  // each client speaks for this many installs in turn
};

// A batch like a device's: a level's start and result and the ads around them.
std::string Batch(std::mt19937_64& bits, const std::string& player, const std::string& session,
                  int events) {
  // Fragments without outer braces or commas: the loop supplies the fields before them and the
  // closing brace.
  static const char* shapes[] = {
      R"("kind":"level","result":"start")",
      R"("kind":"ad","action":"show","adType":"interstitial","adNetwork":"3","placement":"Next_Interstitial")",
      R"("kind":"ad","action":"show","adType":"rewarded_video","adNetwork":"3","placement":"AdTriple_Reward")",
      R"("kind":"progression","status":"complete","progression":"Level3")",
      R"("kind":"level","result":"won")"};
  const int64_t now = collector::NowMs();
  std::string body = "{\"player_id\":\"" + player + "\",\"events\":[";
  for (int i = 0; i < events; ++i) {
    if (i) body += ',';
    // Times rise by 1 ms and end just before now: in a batch of 100 the first event is 100 ms old
    // and the last 1 ms. Each event gets a fresh random id, so the table has no repeats to fold.
    body += "{\"event_id\":\"" + wire::HexDigits(bits, 32) + "\",\"session\":\"" + session +
            "\",\"time_ms\":" + std::to_string(now - (events - i)) + ",\"level\":3," +
            shapes[i % 5] + "}";
  }
  return body + "]}";
}

// Refuses anything that isn't a whole number of at least min; out may already be overwritten when
// it returns false, which is fine here as main then exits.
bool Int(const std::string& text, int min, int& out) {
  return wire::ParseWhole(text, out) && out >= min;
}

}  // namespace

int main(int argc, char** argv) {
  Plan plan;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    // A known option in last place has no value, fails its hasValue test and falls through to the
    // final else, the same as an unknown option.
    bool ok = hasValue;
    if (a == "--collector" && hasValue)
      plan.collector = args[++i];
    else if (a == "--clients" && hasValue)
      ok = Int(args[++i], 1, plan.clients);
    else if (a == "--batch" && hasValue)
      ok = Int(args[++i], 1, plan.batch);
    else if (a == "--seconds" && hasValue)
      ok = Int(args[++i], 1, plan.seconds);
    else if (a == "--players-per-client" && hasValue)
      ok = Int(args[++i], 1, plan.playersPerClient);
    else
      ok = false;
    if (!ok) {
      std::cerr << "usage: lipchain-loadgen [--collector URL] [--clients N] [--batch N]"
                   " [--seconds N] [--players-per-client N]\n";
      return 2;
    }
  }
  std::atomic<int64_t> stored{0};
  // Guards the two collections below. Clients fill their own copies and merge them once at the
  // end, so they don't wait on each other while being timed; the stored count is atomic instead.
  std::mutex lock;
  std::vector<double> latenciesMs;
  std::map<std::string, int64_t> refusals;  // answers other than 200, by status
  // One deadline for all clients, fixed before the first thread starts, so threads started later
  // simply run a little shorter.
  const Clock::time_point end = Clock::now() + std::chrono::seconds(plan.seconds);
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> clients;
  clients.reserve(static_cast<size_t>(std::max(plan.clients, 0)));
  for (int c = 0; c < plan.clients; ++c) {
    clients.emplace_back([&, c] {
      // The client number goes in above the 32 bits that random_device usually gives, so two
      // clients get different seeds even if it returns the same value twice.
      std::mt19937_64 bits(std::random_device{}() ^ (uint64_t(c) << 40));
      std::vector<std::string> players, sessions;
      for (int p = 0; p < plan.playersPerClient; ++p) {
        players.push_back(wire::HexDigits(bits, 32));
        sessions.push_back(wire::HexDigits(bits, 16));
      }
      // One connection per client, kept open between posts, so the timings don't include a new
      // connection each time.
      httplib::Client http(plan.collector);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);
      http.set_read_timeout(30, 0);
      std::vector<double> mine;
      std::map<std::string, int64_t> odd;
      // The deadline is checked between posts: one already under way is finished and counted, so a
      // run can last longer than asked.
      for (size_t turn = 0; Clock::now() < end; ++turn) {
        // Players take turns, which spreads the load that the collector limits per player. With 50
        // players and 100 events a post, 50 posts a second from one client come to 100 events a
        // second for each player.
        const size_t who = turn % players.size();
        const std::string body = Batch(bits, players[who], sessions[who], plan.batch);
        // Taken after the batch is built, so the time covers the post and its answer but not the
        // making of the text.
        const Clock::time_point sent = Clock::now();
        httplib::Result response = http.Post("/v1/events", body, "application/json");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        if (response && response->status == 200) {
          stored += plan.batch;
          mine.push_back(ms);
        } else {
          // Keyed by status, or by the client's own error name when no answer came, so both kinds
          // appear in the closing list.
          ++odd[response ? std::to_string(response->status) : httplib::to_string(response.error())];
        }
      }
      std::lock_guard<std::mutex> hold(lock);
      latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
      for (const auto& [what, n] : odd) refusals[what] += n;
    });
  }
  for (std::thread& t : clients) t.join();
  // Measured after the last client has ended, not taken from the plan: events stored by posts that
  // overran the deadline are divided by the time they really took.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(latenciesMs.begin(), latenciesMs.end());
  // Nearest value in the sorted list, without interpolation. Of 200 latencies p50 is index 100 and
  // p99 index 198; the min keeps the index inside the list for a q of 1, and an empty list gives
  // 0.
  auto at = [&](double q) {
    if (latenciesMs.empty()) return 0.0;
    return latenciesMs[std::min(latenciesMs.size() - 1,
                                static_cast<size_t>(q * static_cast<double>(latenciesMs.size())))];
  };
  std::printf("clients %d, batch %d events, %.1f s\n", plan.clients, plan.batch, seconds);
  std::printf("stored %lld events in %zu posts: %.0f events/s\n",
              static_cast<long long>(stored.load()), latenciesMs.size(),
              static_cast<double>(stored.load()) / seconds);
  std::printf("post to acknowledgement: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", at(0.50),
              at(0.99), latenciesMs.empty() ? 0.0 : latenciesMs.back());
  for (const auto& [what, n] : refusals)
    std::printf("not stored: %lld posts answered %s\n", static_cast<long long>(n), what.c_str());
  // Lets a script tell a run in which no post was stored (1) from a usage error (2).
  return latenciesMs.empty() ? 1 : 0;
}
