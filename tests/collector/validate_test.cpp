// What the collector takes and what it refuses, batch by batch, before anything reaches the store.
#include "collector/validate.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "collector/wire.h"
#include "collector/wire_text.h"

namespace collector {
namespace {

// Passed to CheckBatch as the present, so the time limits and the expected rows do not depend on
// the clock of the machine.
constexpr int64_t kNow = 1798192800123;  // 2026-12-25 10:00:00.123 UTC
const std::string kPlayer = "0123456789abcdef0123456789abcdef";

// A valid ad event, five seconds old, that the tests alter one field at a time. The id is n + 1,
// so different n give different ids and the default is not all zeros.
nlohmann::json Event(int n = 0) {
  char id[33];
  std::snprintf(id, sizeof id, "%032x", n + 1);
  return {{"event_id", id},
          {"session", "00112233aabbccdd"},
          {"time_ms", kNow - 5000},
          {"level", 3},
          {"kind", "ad"},
          {"action", "show"},
          {"adType", "interstitial"},
          {"adNetwork", "3"},
          {"placement", "Interstitial"}};
}

nlohmann::json Batch(std::vector<nlohmann::json> events) {
  return {{"player_id", kPlayer}, {"events", std::move(events)}};
}

// The rows are one JSON object per line. A line that does not parse throws, which fails the test
// that called this.
std::vector<nlohmann::json> Rows(const std::string& rows) {
  std::vector<nlohmann::json> out;
  std::istringstream in(rows);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(CheckBatch, EachKindBecomesOneRowWithItsColumns) {
  nlohmann::json level = Event(1);
  // An ad's fields must go before the kind changes, because a field belonging to another kind is
  // refused as unknown.
  level.erase("action"), level.erase("adType"), level.erase("adNetwork"), level.erase("placement");
  level["kind"] = "level";
  level["result"] = "won";
  // Built from scratch with the common fields and the build list. It also shows that level 0 and a
  // time equal to the present are accepted.
  nlohmann::json init = {{"event_id", std::string(32, 'e')},
                         {"session", "00112233aabbccdd"},
                         {"time_ms", kNow},
                         {"level", 0},
                         {"kind", "init"},
                         {"build", {"1.4(1)", "1.4(1)"}}};
  const BatchCheck check = CheckBatch(Batch({Event(0), level, init}).dump(), kNow);
  ASSERT_TRUE(check.ok) << check.reason;
  EXPECT_EQ(check.playerId, kPlayer);
  EXPECT_EQ(check.events, 3u);
  const auto rows = Rows(check.rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["player_id"], kPlayer);
  // kNow less 5000 ms is 09:59:55.123. The row carries it in two columns, whole seconds as text
  // here and the remaining 123 ms in time_ms, which in the event held the full time.
  EXPECT_EQ(rows[0]["time"], "2026-12-25 09:59:55");
  EXPECT_EQ(rows[0]["time_ms"], 123);
  EXPECT_EQ(rows[0]["ad_type"], "interstitial");
  EXPECT_EQ(rows[0]["placement"], "Interstitial");
  EXPECT_EQ(rows[0]["result"], "");  // every column is present, empty when not the kind's
  EXPECT_EQ(rows[1]["result"], "won");
  EXPECT_EQ(rows[1]["level"], 3);
  // The list of two builds is joined with a comma into one text column.
  EXPECT_EQ(rows[2]["build"], "1.4(1),1.4(1)");
}

TEST(CheckBatch, RefusesWhatIsNotTheWireFormatAndSaysWhere) {
  struct Case {
    const char* what;
    std::string body;
    const char* reason;  // a part of the answer's reason
  };
  // Adds or replaces one field of an otherwise valid event, so the refusal can only come from that
  // field.
  auto with = [](const char* key, nlohmann::json value) {
    nlohmann::json e = Event();
    e[key] = std::move(value);
    return Batch({e}).dump();
  };
  auto without = [](const char* key) {
    nlohmann::json e = Event();
    e.erase(key);
    return Batch({e}).dump();
  };
  nlohmann::json extraTop = Batch({Event()});
  extraTop["debug"] = true;
  nlohmann::json badPlayer = Batch({Event()});
  badPlayer["player_id"] = "ABCDEF";
  // One event over the limit. They are copies with the same id, and the reason expected is still
  // the count.
  std::vector<nlohmann::json> many(wire::kMaxEventsPerBatch + 1, Event());
  // 20000 arrays inside one another must neither exhaust the stack nor be taken as an event. The
  // text is valid JSON, so it is refused for its shape.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  // Limits are tried one step past the edge: one event, one byte or one millisecond too many. The
  // huge numbers catch narrowing: 1 << 40 cut to 32 bits would be level 0, and UINT64_MAX read as
  // signed would be -1. Null counts as a wrong type, not as an absent field.
  const Case cases[] = {
      {"not JSON", "{\"player_id\": ", "not valid JSON"},
      {"not UTF-8", "{\"player_id\":\"\xff\xfe\"}", "not valid JSON"},
      {"an array", "[1,2,3]", "not a JSON object"},
      {"deep nesting", R"({"player_id":")" + kPlayer + R"(","events":[)" + deep + "]}",
       "events[0]: not an object"},
      {"unknown top field", extraTop.dump(), "debug: unknown field"},
      {"player id", badPlayer.dump(), "player_id: not 32 lowercase hex digits"},
      {"no events", Batch({}).dump(), "events: empty"},
      {"events not an array", R"({"player_id":")" + kPlayer + R"(","events":{}})",
       "events: not an array"},
      {"too many events", Batch(many).dump(), "events: more than 500"},
      {"unknown event field", with("email", "a@b.c"), "events[0].email: unknown field"},
      {"field of another kind", with("result", "won"), "events[0].result: unknown field"},
      {"unknown kind", with("kind", "purchase"), "events[0].kind: not one of"},
      {"kind not a text", with("kind", 7), "events[0].kind: missing or not a text"},
      {"event id", with("event_id", "xyz"), "events[0].event_id"},
      {"session", with("session", 12), "events[0].session"},
      {"time as text", with("time_ms", "1798192800123"), "events[0].time_ms: not an integer"},
      {"time as float", with("time_ms", 1.5), "events[0].time_ms: not an integer"},
      {"time far back", with("time_ms", 0), "events[0].time_ms: too far"},
      {"time ahead", with("time_ms", kNow + wire::kMaxEventAheadMs + 1), "too far"},
      {"time huge", with("time_ms", UINT64_MAX), "events[0].time_ms"},
      {"level text", with("level", "3"), "events[0].level: not an integer"},
      {"level huge", with("level", int64_t{1} << 40), "events[0].level: out of range"},
      {"no level", without("level"), "events[0].level"},
      {"text type", with("placement", nlohmann::json::array()), "placement: not a text"},
      {"long text", with("placement", std::string(wire::kMaxTextBytes + 1, 'x')),
       "placement: longer than 128 bytes"},
      {"unknown value", with("action", "purchased"), "action: not a known value"},
      {"null value", with("adType", nullptr), "adType: not a text"},
      {"body too large", std::string(wire::kMaxBodyBytes + 1, ' '), "body larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BatchCheck check = CheckBatch(c.body, kNow);
    EXPECT_FALSE(check.ok);
    EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
    // A refused batch leaves no rows behind, so a caller has nothing partial to store.
    EXPECT_TRUE(check.rows.empty());
  }
}

// The bad event comes last, after two good ones whose rows must be dropped as well. The index in
// the reason counts from zero, so the third event is events[2].
TEST(CheckBatch, OneBadEventRefusesTheWholeBatch) {
  nlohmann::json bad = Event(7);
  bad["level"] = "x";
  const BatchCheck check = CheckBatch(Batch({Event(1), Event(2), bad}).dump(), kNow);
  EXPECT_FALSE(check.ok);
  EXPECT_NE(check.reason.find("events[2]"), std::string::npos) << check.reason;
  EXPECT_TRUE(check.rows.empty());
}

// A plain name starts with a letter or an underscore and goes on with letters, digits and
// underscores. Empty names are refused, and so is one of 65 characters, however harmless its
// letters.
TEST(IsPlainName, OnlyNamesThatCannotChangeTheQuery) {
  for (const char* good : {"lipchain", "_t", "db_2"}) EXPECT_TRUE(wire::IsPlainName(good)) << good;
  for (const char* bad : {"", "2db", "a.b", "a;DROP TABLE x", "a b", "a-b", "`a`"})
    EXPECT_FALSE(wire::IsPlainName(bad)) << bad;
  EXPECT_FALSE(wire::IsPlainName(std::string(65, 'a')));
}

}  // namespace
}  // namespace collector
