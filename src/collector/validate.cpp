/*
 * Turns a posted JSON batch into newline-separated rows, or into one reason for refusing it.
 * CheckBatch parses the body and gives it to a Checker, which checks the batch's own fields and
 * then each event in order, appending a row to the shared result as it goes. What an event may
 * carry depends on its kind and is looked up in the constant tables. The first failure ends the
 * walk, and rows already written are dropped, so a batch is accepted whole or not at all.
 */
#include "collector/validate.h"

#include <array>
#include <nlohmann/json.hpp>

#include "collector/wire.h"
#include "collector/wire_text.h"

namespace collector {

namespace {

using nlohmann::json;

// Each kind's own fields beside the ones every event has, and the values a field may take
// (empty: any text).
struct FieldRule {
  // The key in the posted event; column is the key in the stored row, and the two can differ, as
  // eventId and design_id do.
  const char* name;
  const char* column;
  // Unused places are null. A null first entry means any text is accepted, so values must be
  // filled from the front.
  std::array<const char*, 3> allowed;
};

const FieldRule kProgression[] = {{"status", "status", {"start", "complete", "fail"}},
                                  {"progression", "progression", {}}};
const FieldRule kDesign[] = {{"eventId", "design_id", {}}};
const FieldRule kAd[] = {{"action", "action", {"show", "clicked", "reward_received"}},
                         {"adType", "ad_type", {"rewarded_video", "interstitial"}},
                         {"adNetwork", "ad_network", {}},
                         {"placement", "placement", {}}};
const FieldRule kLevel[] = {{"result", "result", {"start", "won", "lost"}}};

struct KindRule {
  const char* kind;
  const FieldRule* fields;
  size_t count;
};
// init has no table because its one extra field, build, is an array and is handled in Event.
const KindRule kKinds[] = {{"init", nullptr, 0},
                           {"progression", kProgression, std::size(kProgression)},
                           {"design", kDesign, std::size(kDesign)},
                           {"ad", kAd, std::size(kAd)},
                           {"level", kLevel, std::size(kLevel)}};

// Keys that Event checks by itself; its loop over the kind's own fields skips them.
const char* kCommon[] = {"event_id", "session", "time_ms", "level", "kind"};
// Each row starts with these as empty texts, so rows of different kinds have the same keys. A
// column added to a rule belongs here too.
const char* kTextColumns[] = {"status",     "progression", "design_id", "action", "ad_type",
                              "ad_network", "placement",   "build",     "result"};

// The type is tested first because get_ref throws when the value is not a string.
bool IsHex(const json& value, size_t digits) {
  return value.is_string() && wire::IsHexId(value.get_ref<const std::string&>(), digits);
}

// Serves one batch: path_ remembers the event being checked, and out_ refers to the caller's
// result, which must outlive the checker.
class Checker {
 public:
  Checker(BatchCheck& out, int64_t nowMs) : out_(out), now_(nowMs) {}

  bool Batch(const json& batch) {
    if (!batch.is_object()) return Fail("", "the body is not a JSON object");
    for (const auto& [key, value] : batch.items())
      if (key != "player_id" && key != "events") return Fail(key, "unknown field");
    // The player id is stored before the events are walked because Event copies it into each row.
    const auto player = batch.find("player_id");
    if (player == batch.end() || !IsHex(*player, wire::kIdHexDigits))
      return Fail("player_id", "not 32 lowercase hex digits");
    out_.playerId = player->get<std::string>();
    const auto events = batch.find("events");
    if (events == batch.end() || !events->is_array()) return Fail("events", "not an array");
    if (events->empty()) return Fail("events", "empty");
    if (events->size() > wire::kMaxEventsPerBatch)
      return Fail("events", "more than " + std::to_string(wire::kMaxEventsPerBatch) + " events");
    for (size_t i = 0; i < events->size(); ++i) {
      // From here Fail puts the event in front of the field, as in "events[3].level: out of
      // range".
      path_ = "events[" + std::to_string(i) + "]";
      if (!Event((*events)[i])) return false;
    }
    out_.events = events->size();
    return true;
  }

 private:
  // Returns false so that a check can record its reason and leave in one statement. Either part of
  // the location may be empty: an event that is not an object reads "events[3]: not an object".
  bool Fail(const std::string& field, const std::string& why) {
    const std::string where = path_.empty() ? field : field.empty() ? path_ : path_ + "." + field;
    out_.reason = where.empty() ? why : where + ": " + why;
    return false;
  }

  // The limit counts UTF-8 bytes, not characters: 128 bytes hold 64 two-byte letters.
  bool Text(const json& value, const std::string& field, std::string& out) {
    if (!value.is_string()) return Fail(field, "not a text");
    out = value.get<std::string>();
    if (out.size() > wire::kMaxTextBytes)
      return Fail(field, "longer than " + std::to_string(wire::kMaxTextBytes) + " bytes");
    return true;
  }

  bool Event(const json& e) {
    if (!e.is_object()) return Fail("", "not an object");
    const auto kindIt = e.find("kind");
    if (kindIt == e.end() || !kindIt->is_string()) return Fail("kind", "missing or not a text");
    const KindRule* rule = nullptr;
    for (const KindRule& k : kKinds)
      if (*kindIt == k.kind) rule = &k;
    if (!rule) return Fail("kind", "not one of init, progression, design, ad, level");
    // A missing key yields a null value here, which IsHex refuses like any other non-string.
    if (!IsHex(e.value("event_id", json()), wire::kIdHexDigits))
      return Fail("event_id", "not 32 lowercase hex digits");
    if (!IsHex(e.value("session", json()), wire::kSessionHexDigits))
      return Fail("session", "not 16 lowercase hex digits");
    const auto time = e.find("time_ms");
    if (time == e.end() || !time->is_number_integer()) return Fail("time_ms", "not an integer");
    const int64_t timeMs = time->get<int64_t>();
    // An unsigned value above INT64_MAX does not survive the conversion to int64_t, so the
    // original is tested before timeMs is relied on.
    if (time->is_number_unsigned() && time->get<uint64_t>() > uint64_t{INT64_MAX})
      return Fail("time_ms", "out of range");
    if (timeMs < now_ - wire::kMaxEventAgeMs || timeMs > now_ + wire::kMaxEventAheadMs)
      return Fail("time_ms", "too far from the collector's clock");
    const auto level = e.find("level");
    if (level == e.end() || !level->is_number_integer()) return Fail("level", "not an integer");
    const int64_t levelValue = level->get<int64_t>();
    // The unsigned test is needed as well: 18446744073709551615 becomes -1 as int64_t and would
    // pass the range test alone.
    if (levelValue < INT32_MIN || levelValue > INT32_MAX ||
        (level->is_number_unsigned() && level->get<uint64_t>() > uint64_t{INT32_MAX}))
      return Fail("level", "out of range");

    // The row splits the time: 1700000000123 gives the whole second as text in time and 123 in
    // time_ms, so time_ms here is not the posted value. Indexing the const event by key requires
    // the key to exist, which the checks above ensure.
    json row = {{"event_id", e["event_id"]},
                {"player_id", out_.playerId},
                {"session_id", e["session"]},
                {"time", wire::UtcText(timeMs, wire::UtcStyle::DateTime)},
                {"time_ms", timeMs % 1000 < 0 ? 0 : timeMs % 1000},
                {"level", levelValue},
                {"kind", *kindIt}};
    for (const char* column : kTextColumns) row[column] = "";

    for (const auto& [key, value] : e.items()) {
      bool common = false;
      for (const char* name : kCommon) common = common || key == name;
      if (common) continue;
      // Under another kind, build falls through to the table lookup and is refused as unknown.
      if (key == "build" && std::string(rule->kind) == "init") {
        if (!Build(value, row)) return false;
        continue;
      }
      const FieldRule* field = nullptr;
      for (size_t i = 0; i < rule->count; ++i)
        if (key == rule->fields[i].name) field = &rule->fields[i];
      if (!field) return Fail(key, std::string("unknown field for a ") + rule->kind + " event");
      std::string text;
      if (!Text(value, key, text)) return false;
      if (field->allowed[0]) {
        bool known = false;
        // The null test covers lists shorter than three, such as adType's; comparing a string with
        // a null pointer is undefined.
        for (const char* allowed : field->allowed) known = known || (allowed && text == allowed);
        if (!known) return Fail(key, "not a known value: " + text.substr(0, 32));
      }
      // A field the event leaves out keeps its empty text; the kind's own fields are not required.
      row[field->column] = text;
    }
    // dump() without an indent writes one line and escapes newlines inside texts, so the added
    // newline can only end a row.
    out_.rows += row.dump();
    out_.rows += '\n';
    return true;
  }

  // Joins the entries with commas: ["a","b"] is stored as "a,b". The byte limit applies to each
  // entry, not to the joined text.
  bool Build(const json& value, json& row) {
    if (!value.is_array() || value.size() > wire::kMaxBuildEntries)
      return Fail("build",
                  "not an array of at most " + std::to_string(wire::kMaxBuildEntries) + " texts");
    std::string joined;
    for (const json& entry : value) {
      std::string text;
      if (!Text(entry, "build", text)) return false;
      if (!joined.empty()) joined += ',';
      joined += text;
    }
    row["build"] = joined;
    return true;
  }

  BatchCheck& out_;
  int64_t now_;
  std::string path_;
};

}  // namespace

BatchCheck CheckBatch(std::string_view body, int64_t nowMs) {
  BatchCheck out;
  if (body.size() > wire::kMaxBodyBytes) {
    out.reason = "body larger than " + std::to_string(wire::kMaxBodyBytes) + " bytes";
    return out;
  }
  // Invalid UTF-8 and malformed JSON are both parse errors here; nothing is thrown.
  const json batch = json::parse(body.begin(), body.end(), nullptr, false);
  if (batch.is_discarded()) {
    out.reason = "not valid JSON (or not UTF-8)";
    return out;
  }
  Checker checker(out, nowMs);
  out.ok = checker.Batch(batch);
  // Events before the failing one have already added rows. playerId may stay set, and events is
  // still 0.
  if (!out.ok) out.rows.clear();
  return out;
}

}  // namespace collector
