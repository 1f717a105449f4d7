// The device's side of the analytics path: the queue on disk, the uploader that empties it only
// on acknowledgement, the consent that keeps it from sending, and the events as the collector
// takes them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "app/analytics/event_log.h"
#include "app/analytics/event_queue.h"
#include "app/analytics/funnel_report.h"
#include "app/analytics/player_id.h"
#include "app/analytics/uploader.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/session.h"
#include "collector/validate.h"
#include "collector/wire.h"
#include "collector/wire_text.h"
#include "platform/log.h"
#include "support/scratch_dir.h"

namespace lipchain {
namespace {

using namespace std::chrono_literals;

// Pads n to 32 hex digits, the length wire::IsHexId is asked for below, so Id(10) is 31 zeros and
// an "a". The buffer has one more byte for the terminator.
std::string Id(int n) {
  char id[33];
  std::snprintf(id, sizeof id, "%032x", n);
  return id;
}

// The least an event needs here: FakeCollector reads event_id back out of it, and the id makes one
// body differ from another when the queue's order is compared.
std::string Body(int n) {
  return "{\"event_id\":\"" + Id(n) + "\",\"n\":" + std::to_string(n) + "}";
}

// With a cap of 5, events 1 to 4 survive the reopening. Adding 5, 6 and 7 would make seven, so the
// two oldest go and 3 to 7 remain.
TEST(EventQueue, KeepsEventsAcrossReopeningOnceEachAndDropsTheOldestPastItsCap) {
  lp::test::ScratchDir dir("queue");
  const std::string path = dir.Path() + "/q.db";
  {
    auto queue = EventQueue::Open(path, 5);
    ASSERT_TRUE(queue);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(queue->Push(Id(n), Body(n)));
    EXPECT_TRUE(queue->Push(Id(2), Body(2)));  // a repeat of a queued id is kept once
  }
  auto queue = EventQueue::Open(path, 5);
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->Size(), 4);
  for (int n = 5; n <= 7; ++n) queue->Push(Id(n), Body(n));
  EXPECT_EQ(queue->Size(), 5);
  EXPECT_EQ(queue->Dropped(), 2);
  const auto oldest = queue->Peek(2);
  ASSERT_EQ(oldest.size(), 2u);
  EXPECT_EQ(oldest[0].body, Body(3));  // 1 and 2 were dropped
  EXPECT_EQ(oldest[1].body, Body(4));
  // Remove takes the very entries Peek returned. Peek alone leaves them queued, which is what lets
  // a sender hold on to a batch until it is acknowledged.
  queue->Remove(oldest);
  EXPECT_EQ(queue->Peek(10).front().body, Body(5));
  EXPECT_EQ(queue->Size(), 3);
}

TEST(EventQueue, AFileThatIsNoQueueIsSetAsideAndANewOneMade) {
  lp::test::ScratchDir dir("queue_bad");
  const std::string path = dir.Path() + "/q.db";
  // The temporary stream is closed at the end of this statement, so the 4096 bytes are on disk
  // before Open looks at them.
  std::ofstream(path) << std::string(4096, 'x');
  lp::Debug::SetStderrEnabled(false);
  auto queue = EventQueue::Open(path);
  lp::Debug::SetStderrEnabled(true);
  ASSERT_TRUE(queue);
  EXPECT_TRUE(queue->Push(Id(1), Body(1)));
  EXPECT_TRUE(std::filesystem::exists(path + ".unreadable"));
}

// A collector stand-in: answers each post with the next status of a script (200 once it runs
// out), keeps the event ids of the posts it acknowledged.
class FakeCollector {
 public:
  // The order matters: the handler is set before the server listens, the port is bound before the
  // thread starts so that Address() can name it, and the constructor returns once the server runs,
  // so the destructor's stop() finds it running.
  explicit FakeCollector(std::vector<int> script = {}) : script_(std::move(script)) {
    server_.Post(wire::kEventsPath,
                 [this](const httplib::Request& request, httplib::Response& response) {
                   std::lock_guard<std::mutex> hold(mutex_);
                   ++posts;
                   const auto batch = nlohmann::json::parse(request.body);
                   lastPlayer = batch["player_id"];
                   int status = 200;
                   // Each post uses up one entry of the script, also when the 413 rule below turns
                   // the answer into 200.
                   if (next_ < script_.size()) status = script_[next_++];
                   // A scripted 413 stands for a batch of three or more events; one or two are
                   // taken. The uploader therefore has to send less at a time to get through.
                   if (status == 413 && batch["events"].size() <= 2) status = 200;  // small enough
                   response.status = status;
                   if (status == 200)
                     for (const auto& e : batch["events"]) stored.push_back(e["event_id"]);
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~FakeCollector() {
    // stop() makes listen_after_bind return, which lets join finish. Without the join, destroying
    // a running std::thread would end the program.
    server_.stop();
    thread_.join();
  }
  CollectorAddress Address() const { return {"http://127.0.0.1:" + std::to_string(port_), ""}; }
  std::vector<std::string> Stored() {
    std::lock_guard<std::mutex> hold(mutex_);
    return stored;
  }
  int Posts() {
    std::lock_guard<std::mutex> hold(mutex_);
    return posts;
  }

  std::string lastPlayer;
  std::vector<std::string> stored;
  int posts = 0;

 private:
  std::vector<int> script_;
  size_t next_ = 0;
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  // Guards what the handler changes on the server's threads: next_, posts, stored and lastPlayer.
  // Stored() and Posts() take it too and return copies, so a test can call them while posts
  // arrive.
  std::mutex mutex_;
};

// Small batches and waits of milliseconds, so that retries and idle rounds pass quickly. With
// batchEvents at 4, ten queued events need at least three posts: 4, 4 and 2.
Uploader::Tuning Quick() {
  Uploader::Tuning t;
  t.batchEvents = 4;
  t.gather = 1ms;
  t.idle = 20ms;
  t.firstRetry = 5ms;
  t.maxRetry = 20ms;
  t.timeout = 2000ms;
  return t;
}

// Waits (at most 10 s) until `done` holds.
template <class Done>
bool Eventually(Done done) {
  // 1000 waits of 10 ms make the limit. The condition is evaluated once more at the end, so it
  // must stay true once it has held and must not have side effects.
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

TEST(Uploader, AnEventLeavesTheQueueOnlyOnceItsBatchIsAcknowledged) {
  struct Case {
    const char* what;
    std::vector<int> script;  // the collector's answers, in order
    size_t stored;            // events the collector ends up holding
    int64_t refused;
  };
  // An empty script acknowledges everything. The 503, 500 and 429 answers must lead to a retry of
  // the same events, so all ten arrive. A 400 refuses the first batch of 4 for good, which leaves
  // 6 stored and 4 refused.
  const Case cases[] = {
      {"all taken", {}, 10, 0},
      {"down, then back", {503, 503, 500, 429}, 10, 0},
      {"too large: smaller batches", {413}, 10, 0},
      {"malformed: dropped, not retried forever", {400}, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lp::test::ScratchDir dir("upload");
    auto queue = EventQueue::Open(dir.Path() + "/q.db");
    ASSERT_TRUE(queue);
    for (int n = 1; n <= 10; ++n) queue->Push(Id(n), Body(n));
    FakeCollector collector(c.script);
    lp::Debug::SetStderrEnabled(false);
    {
      Uploader up(
          *queue, collector.Address(), Id(77), [] { return UploadGate::Send; }, Quick());
      up.Notify();
      // The uploader counts a batch just after it leaves the queue: wait for both.
      EXPECT_TRUE(Eventually([&] {
        const UploadStats& stats = up.Stats();
        return queue->Size() == 0 && stats.sent + stats.refused == 10;
      }));
      EXPECT_EQ(up.Stats().refused, c.refused);
      EXPECT_EQ(up.Stats().sent, static_cast<int64_t>(c.stored));
    }
    lp::Debug::SetStderrEnabled(true);
    const auto stored = collector.Stored();
    EXPECT_EQ(stored.size(), c.stored);
    // A set as large as the list means that no event was stored twice, even after retries.
    EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()).size(), c.stored);
    EXPECT_EQ(collector.lastPlayer, Id(77));
  }
}

TEST(Uploader, NothingIsSentWithoutConsentAndADeclinedPlayerKeepsNoQueue) {
  lp::test::ScratchDir dir("upload_consent");
  auto queue = EventQueue::Open(dir.Path() + "/q.db");
  ASSERT_TRUE(queue);
  for (int n = 1; n <= 3; ++n) queue->Push(Id(n), Body(n));
  FakeCollector collector;
  // Atomic because the test changes the answer while the uploader is running. It is declared
  // before the uploader, as is the queue, so both outlive it.
  std::atomic<UploadGate> gate{UploadGate::Hold};
  Uploader up(
      *queue, collector.Address(), Id(5), [&] { return gate.load(); }, Quick());
  std::this_thread::sleep_for(100ms);  // several idle rounds
  EXPECT_EQ(collector.Posts(), 0);
  EXPECT_EQ(queue->Size(), 3);  // not answered yet: kept
  // Declining empties the queue without a post: the events are discarded, not sent.
  gate = UploadGate::Declined;
  up.Notify();
  EXPECT_TRUE(Eventually([&] { return queue->Size() == 0; }));
  EXPECT_EQ(collector.Posts(), 0);
}

TEST(Uploader, StoppingSendsWhatIsLeftWithinItsDrainAndKeepsTheRestWhenTheCollectorIsGone) {
  lp::test::ScratchDir dir("upload_drain");
  auto queue = EventQueue::Open(dir.Path() + "/q.db");
  ASSERT_TRUE(queue);
  {
    FakeCollector collector;
    Uploader::Tuning slow = Quick();
    slow.idle = 60s;  // never wakes by itself: only the drain sends
    slow.gather = 60s;
    Uploader up(
        *queue, collector.Address(), Id(5), [] { return UploadGate::Send; }, slow);
    std::this_thread::sleep_for(20ms);  // the first look found the queue empty
    for (int n = 1; n <= 9; ++n) queue->Push(Id(n), Body(n));
    // The argument limits how long the drain may take. Nine events do not fit one batch of 4, so
    // Stop has to go on sending until the queue is empty.
    up.Stop(2000ms);
    EXPECT_EQ(collector.Stored().size(), 9u);
  }
  // The nine earlier events were acknowledged and removed, so these three are the whole queue.
  // Nothing is expected to listen on the address below, and the count of 3 afterwards shows that a
  // failed drain loses nothing.
  for (int n = 10; n <= 12; ++n) queue->Push(Id(n), Body(n));
  CollectorAddress nobody{"http://127.0.0.1:1", ""};
  lp::Debug::SetStderrEnabled(false);
  Uploader up(
      *queue, nobody, Id(5), [] { return UploadGate::Send; }, Quick());
  up.Stop(200ms);
  lp::Debug::SetStderrEnabled(true);
  EXPECT_EQ(queue->Size(), 3);  // for the next start
}

TEST(CollectorUrl, TakesHttpAddressesOnly) {
  struct Case {
    const char* url;
    bool ok;
    const char* hostPort;
    const char* prefix;
  };
  // An accepted address is split into scheme with host and port, and a path prefix without its
  // trailing slash. A missing scheme, another scheme, an empty host or a user name before the host
  // is refused.
  const Case cases[] = {{"http://127.0.0.1:8088", true, "http://127.0.0.1:8088", ""},
                        {"https://a.example/lipchain/", true, "https://a.example", "/lipchain"},
                        {"ftp://a", false, "", ""},
                        {"http://", false, "", ""},
                        {"127.0.0.1:8088", false, "", ""},
                        {"http://user@host", false, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CollectorAddress address;
    std::string error;
    EXPECT_EQ(ParseCollectorUrl(c.url, address, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(address.schemeHostPort, c.hostPort);
      EXPECT_EQ(address.pathPrefix, c.prefix);
    }
  }
}

TEST(AnalyticsOptions, AddressesAndTheDatabaseNameAreCheckedBeforeAnythingRuns) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
  };
  // The expected error is matched as a part of the message, so the rest of the wording may change.
  // Database names may hold digits and underscores, as game_2 does, but 1abc and a name with a
  // semicolon and spaces are refused.
  const Case cases[] = {
      {{"--collector", "http://127.0.0.1:8088"}, ""},
      {{"--report", "--clickhouse", "http://127.0.0.1:8123", "--database", "game_2"}, ""},
      {{"--collector", "ftp://x"}, "--collector: not an http"},
      {{"--collector", "http://a b"}, "--collector: not an http"},
      {{"--collector"}, "--collector needs a value"},
      {{"--report", "--clickhouse", "http://h", "--database", "x; DROP TABLE y"}, "--database"},
      {{"--report", "--database", "1abc"}, "--database"},
      {{"--clickhouse", "http://127.0.0.1:8123"}, "only with --report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
    std::string error;
    const auto options = ParseOptions(c.args, error);
    EXPECT_EQ(options.has_value(), *c.error == 0) << error;
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(EventLog, WhatTheDeviceQueuesIsWhatTheCollectorTakes) {
  lp::test::ScratchDir dir("forward");
  EventLog log(dir.Path() + "/a.jsonl", Id(42));
  std::vector<std::string> forwarded;
  std::vector<std::string> ids;
  // Set before Initialize, so that the init event is forwarded as well and the two lists match the
  // local log line by line.
  log.SetForward([&](const std::string& id, const std::string& json) {
    ids.push_back(id);
    forwarded.push_back(json);
  });
  log.Settings().build[0] = "0.1.0(1)";
  log.Initialize();
  log.Progression(lp::ProgressionStatus::Complete, "Level3");
  log.Design(std::string(300, 'd') + "\xff");  // too long and not UTF-8: clipped and mended
  log.Ad(lp::AdAction::Clicked, lp::AdType::Interstitial, "3", "Interstitial_Onclick");
  log.LevelResult(lp::LevelOutcome::Won, 3);
  // Joins the forwarded events into a batch by hand, unchanged, so the collector's own check
  // judges exactly the text the log handed over.
  std::string batch = "{\"player_id\":\"" + log.PlayerId() + "\",\"events\":[";
  for (size_t i = 0; i < forwarded.size(); ++i) batch += (i ? "," : "") + forwarded[i];
  batch += "]}";
  const collector::BatchCheck check =
      collector::CheckBatch(batch, std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
  ASSERT_TRUE(check.ok) << check.reason;
  EXPECT_EQ(check.events, 5u);
  // The local log names the same events by the same ids, with the level each names.
  std::ifstream in(dir.Path() + "/a.jsonl");
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["event_id"], ids[i]);
    EXPECT_EQ(lines[i]["player"], Id(42));
  }
  // The progression's level is read from its name, "Level3". The ad two events later names no
  // level and still carries 3.
  EXPECT_EQ(lines[1]["level"], 3);
  EXPECT_EQ(lines[3]["level"], 3);
  EXPECT_EQ(lines[4]["result"], "won");
  // The text given was 301 bytes, so its size in the log is exactly the limit.
  EXPECT_EQ(lines[2]["eventId"].get<std::string>().size(), wire::kMaxTextBytes);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(PlayerId, MadeOnceAndKeptAStoredOneThatIsNoIdIsReplaced) {
  lp::test::ScratchDir dir("player");
  const std::string first = LoadOrCreatePlayerId(dir.Path());
  EXPECT_TRUE(wire::IsHexId(first, 32));
  EXPECT_EQ(LoadOrCreatePlayerId(dir.Path()), first);
  // Overwrites the stored id with text that is not 32 hex digits. The next load must make a new id
  // instead of passing this text on as the player's.
  std::ofstream(dir.Path() + "/player_id") << "me@example.com\n";
  lp::Debug::SetStderrEnabled(false);
  const std::string fresh = LoadOrCreatePlayerId(dir.Path());
  lp::Debug::SetStderrEnabled(true);
  EXPECT_TRUE(wire::IsHexId(fresh, 32));
  EXPECT_NE(fresh, first);
}

// A whole run through the game, as a player plays it: the report counts each level's result
// from the game's own records, also when the player never watches an ad (no progression event).
TEST(ReportAfterPlay, CountsTheLevelsAPlayerWonOrLostWhateverRewardTheyTook) {
  struct Case {
    const char* autoplay;
    const char* take;
    int won, lost;
  };
  // Two levels are played in each run: the good bot wins both, the careless one loses both.
  const Case cases[] = {{"good", "reward", 2, 0}, {"careless", "retry", 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.take);
    lp::test::ScratchDir dir("report_play");
    std::string error;
    const auto options =
        ParseOptions({"--headless", "--autoplay", c.autoplay, "--take", c.take, "--levels", "2",
                      "--frames", "20000", "--ads", "off", "--data-dir", dir.Path(), "--assets",
                      LIPCHAIN_ASSET_DIR, "--seed", "3"},
                     error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out;
    lp::Debug::SetStderrEnabled(false);
    ASSERT_EQ(RunHeadless(*options, out), 0) << out.str();
    lp::Debug::SetStderrEnabled(true);
    std::ifstream log(AnalyticsPath(dir.Path()));
    const Funnel f = ReadFunnel(log);
    // The report keeps one row per level, so the rows are summed to compare the whole run.
    LevelFunnel all;
    for (const auto& [level, row] : f.levels) {
      all.started += row.started;
      all.won += row.won;
      all.lost += row.lost;
    }
    EXPECT_EQ(all.won, c.won) << out.str();
    EXPECT_EQ(all.lost, c.lost) << out.str();
    // Not an equality: a level may have been started without a result by the time the run ends.
    EXPECT_GE(all.started, c.won + c.lost);
    int completes = 0;
    for (const auto& [level, row] : f.levels) completes += row.completes;
    EXPECT_EQ(completes, 0);  // the named events are as they were: none for these choices
  }
}

}  // namespace
}  // namespace lipchain
