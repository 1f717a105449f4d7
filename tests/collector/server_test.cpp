// The collector over real HTTP, in front of a stand-in store: acknowledgements only for stored
// batches, and the refusals a public endpoint needs (size, rate, slow clients) without harming
// anyone else's posts.
#include "collector/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "collector/fake_clickhouse.h"
#include "collector/wire.h"

namespace collector {
namespace {

// Zero-padded lowercase hex, the form that both player and event ids take: 10 becomes thirty-one
// zeros and an a. The buffer holds the 32 digits and the terminator.
std::string Hex32(int n) {
  char id[33];
  std::snprintf(id, sizeof id, "%032x", n);
  return id;
}

// Event ids run from firstId upwards, so a test that sends several batches passes a different
// start to keep them apart: 2 events from 100 get the ids of 100 and 101. The times are taken from
// the real clock because the server judges them against the present.
std::string Batch(const std::string& player, int events, int firstId = 1) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < events; ++i)
    list.push_back({{"event_id", Hex32(firstId + i)},
                    {"session", "00112233aabbccdd"},
                    {"time_ms", NowMs()},
                    {"level", 1},
                    {"kind", "level"},
                    {"result", "start"}});
  return nlohmann::json{{"player_id", player}, {"events", list}}.dump();
}

class CollectorTest : public testing::Test {
 protected:
  // Replaces the store address, the database and the answer limit in the settings it is given; a
  // test's other choices stay. The 3 s limit is shorter than the 10 s that Post waits, so a
  // refusal for a failed store arrives before the client gives up.
  void Start(Settings settings) {
    settings.clickhouseUrl = store.Url();
    settings.database = "test";
    settings.insert.answerWithin = std::chrono::milliseconds(3000);
    server = std::make_unique<Server>(settings);
    // Bound before the thread starts, so the port is known and checked before anything is served
    // or posted.
    port = server->BindAnyPort("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server->Serve(); });
    while (!server->Running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Stop comes first because join waits for Serve to return. The guards cover a Start that ended
  // early, before the server or the thread existed.
  void TearDown() override {
    if (server) server->Stop();
    if (thread.joinable()) thread.join();
  }
  // The result is empty when no HTTP answer came at all, so callers assert it before they read the
  // status.
  httplib::Result Post(const std::string& body) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    return client.Post(wire::kEventsPath, body, "application/json");
  }

  // Declared before the server so that it is destroyed after it: the server holds this store's
  // address.
  test::FakeClickHouse store;
  std::unique_ptr<Server> server;
  std::thread thread;
  int port = -1;
};

TEST_F(CollectorTest, AcknowledgesABatchOnlyOnceTheStoreHasIt) {
  Start(Settings());
  auto ok = Post(Batch(Hex32(1), 3));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200) << ok->body;
  EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), "*");  // the web build's posts
  EXPECT_EQ(store.RowsStored(), 3u);

  store.failing = true;  // the store is down: the device is told to try again, nothing is lost
  auto down = Post(Batch(Hex32(1), 2, 100));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->status, 503);
  EXPECT_NE(down->body.find("not stored"), std::string::npos) << down->body;
  store.failing = false;
  // The same ids as in the failed post. The fake keeps no rows from a statement it fails, so the
  // total is 3 + 2 = 5.
  auto again = Post(Batch(Hex32(1), 2, 100));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(store.RowsStored(), 5u);
}

TEST_F(CollectorTest, RefusesOverHttpWithAReasonAndKeepsServing) {
  Settings settings;
  // The first flood batch uses up the whole burst of 50. At one event per second the next 10 would
  // need about ten seconds of refill, so they are refused.
  settings.rate.burst = 50;
  settings.rate.eventsPerSecond = 1;
  Start(settings);
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* reason;
  };
  // The order matters: the refused flood only follows from the burst just before it, and the last
  // case shows that the allowance is counted per player.
  const Case cases[] = {
      {"malformed", "{", 400, "not valid JSON"},
      {"wrong type", R"({"player_id": 5, "events": []})", 400, "player_id"},
      {"huge body", std::string(wire::kMaxBodyBytes + 1000, '['), 413, "too large"},
      {"flood: first burst", Batch(Hex32(9), 50), 200, "stored 50"},
      {"flood: then refused", Batch(Hex32(9), 10, 60), 429, "slow down"},
      {"another player meanwhile", Batch(Hex32(10), 10, 80), 200, "stored 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto answer = Post(c.body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_NE(answer->body.find(c.reason), std::string::npos) << answer->body;
  }
  EXPECT_EQ(store.RowsStored(), 60u);
}

TEST_F(CollectorTest, ASlowClientIsCutOffWhileOthersAreServed) {
  Settings settings;
  settings.readTimeout = std::chrono::seconds(1);
  Start(settings);
  // A raw socket, since an HTTP client would send the whole body it announces. This request
  // promises 100000 bytes and delivers one.
  const int slow = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(slow, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string start =
      "POST /v1/events HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n{";
  ASSERT_GT(::send(slow, start.data(), start.size(), 0), 0);  // and then nothing more
  auto other = Post(Batch(Hex32(2), 1));                      // served while the slow one hangs
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
  // The server gives up on the slow body: the connection ends (or an error status arrives).
  timeval wait{5, 0};
  setsockopt(slow, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char buffer[256];
  // Zero means the server closed the connection, a positive count means it sent an answer, and -1
  // here includes the 5 s wait running out. The server's own limit is 1 s, which leaves ample
  // margin.
  const ssize_t got = ::recv(slow, buffer, sizeof buffer, 0);
  EXPECT_GE(got, 0) << "the slow connection was still open after 5 s";
  if (got > 0) {
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)).find("200"), std::string::npos);
  }
  ::close(slow);
}

}  // namespace
}  // namespace collector
