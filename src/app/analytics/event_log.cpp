/*
 * Each game event becomes JSON for two readers: the forward callback and the local file. The event
 * methods clip their texts and work out the level, then meet in Append, which adds the id, time
 * and session and picks the targets. ReadShopSaleDesignId undoes what ShopSaleDesignId builds, so
 * the two must change together. A file that cannot be opened or written costs just the local line;
 * forwarding goes on without it.
 */
#include "app/analytics/event_log.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/analytics/player_id.h"
#include "collector/wire.h"
#include "collector/wire_text.h"
#include "platform/log.h"

namespace lipchain {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
size_t SequenceLength(const std::string& s, size_t i) {
  // The cast matters where char is signed: a byte of 0x80 or more would be negative there and pass
  // for plain ASCII.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  size_t length = lead < 0x80         ? 1
                  : (lead >> 5) == 6  ? 2
                  : (lead >> 4) == 14 ? 3
                  : (lead >> 3) == 30 ? 4
                                      : 0;
  if (length == 0 || i + length > s.size()) return 0;
  // The mask keeps the top two bits, which are 10 in every continuation byte.
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

std::string Clip(const std::string& text) { return ClipText(text, wire::kMaxTextBytes); }

}  // namespace

std::string ClipText(const std::string& text, size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  for (size_t i = 0; i < text.size();) {
    size_t length = SequenceLength(text, i);
    const bool valid = length > 0;
    // A bad byte is passed over alone, so reading picks up again at the very next byte and each
    // bad byte gives one '?'.
    if (!valid) length = 1;
    // The whole character must fit. With maxBytes 4, three ASCII letters followed by a two-byte
    // character would make 5, so the three letters are the result.
    if (out.size() + (valid ? length : 1) > maxBytes) break;
    if (valid)
      out.append(text, i, length);
    else
      out += '?';
    i += length;
  }
  return out;
}

int32_t LevelNamed(const std::string& text) {
  const size_t start = text.rfind("Level", 0) == 0 ? 5 : 0;
  int32_t level = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data() + start, end, level);
  // The digits must reach the end of the text: "3x" stops early and gives 0, and a bare "Level"
  // has no digits at all and gives 0 too.
  return ec == std::errc() && ptr == end && start < text.size() ? level : 0;
}

namespace {
constexpr std::string_view kShopSalePrefix = "shop_";
}  // namespace

std::string ShopSaleDesignId(const std::string& item, int64_t price) {
  return std::string(kShopSalePrefix) + item + "_" + std::to_string(price);
}

bool ReadShopSaleDesignId(const std::string& designId, std::string& item, int64_t& price) {
  if (designId.rfind(kShopSalePrefix, 0) != 0) return false;
  // The last underscore parts skin from price, so a skin may hold underscores itself:
  // "shop_red_hat_250" gives "red_hat" and 250.
  const size_t last = designId.rfind('_');
  // The prefix is 5 long. In "shop_250" the last underscore is at 4, inside the prefix, and in
  // "shop__250" it is at 5, leaving an empty skin; both are refused.
  if (last <= kShopSalePrefix.size() || last + 1 >= designId.size())
    return false;  // no skin, no price
  int64_t value = 0;
  if (!wire::ParseWhole(std::string_view(designId).substr(last + 1), value) || value < 0)
    return false;
  // The outputs are written after the last check, so a refused id leaves the caller's values as
  // they were.
  item = designId.substr(kShopSalePrefix.size(), last - kShopSalePrefix.size());
  price = value;
  return true;
}

EventLog::EventLog(const std::string& path, std::string playerId)
    : path_(path),
      session_(RandomHexId(wire::kSessionHexDigits)),
      player_(playerId.empty() ? RandomHexId(wire::kIdHexDigits) : std::move(playerId)) {
  // The service's own build list: one entry per store build it reports.
  settings_.build = {"", ""};
  if (path.empty()) return;  // forwarding only
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) lp::Debug::LogError("analytics: cannot append to '" + path + "'; events are dropped");
}

EventLog::~EventLog() {
  if (file_) std::fclose(file_);
}

void EventLog::Append(const std::string& kind, int32_t level, const nlohmann::json& fields,
                      Goes goes, std::string eventId) {
  const int64_t now = NowMs();
  // Chosen once for both targets, so a line in the file can be matched with the forwarded event.
  const std::string id = eventId.empty() ? RandomHexId(wire::kIdHexDigits) : std::move(eventId);
  // Texts that are not UTF-8 were made valid by Clip, so the dumps below cannot throw.
  nlohmann::json sent = {
      {"event_id", id}, {"session", session_}, {"time_ms", now}, {"level", level}, {"kind", kind}};
  // Update overwrites keys of the same name, so a field called "level" or "kind" would replace the
  // common one.
  sent.update(fields);
  // Forwarding comes before the file test, so it does not depend on the file being open.
  if (forward_ && goes != Goes::FileOnly) forward_(id, sent.dump());
  if (!file_ || goes == Goes::ForwardOnly) return;
  nlohmann::json line = {{"time", wire::UtcText(now, wire::UtcStyle::IsoMillis)},
                         {"session", session_},
                         {"kind", kind},
                         {"event_id", id},
                         {"player", player_},
                         {"level", level}};
  line.update(fields);
  const std::string text = line.dump() + "\n";
  const bool ok = std::fputs(text.c_str(), file_) >= 0 && std::fflush(file_) == 0;
  // The flag silences repeated messages and nothing else: each later event still tries to write.
  if (!ok && !failed_) {
    failed_ = true;
    lp::Debug::LogError("analytics: writing '" + path_ + "' failed; later events may be lost");
  }
}

void EventLog::Initialize() {
  nlohmann::json build = nlohmann::json::array();
  for (size_t i = 0; i < settings_.build.size() && i < wire::kMaxBuildEntries; ++i)
    build.push_back(Clip(settings_.build[i]));
  Append("init", 0, {{"build", build}});
}

void EventLog::Progression(lp::ProgressionStatus status, const std::string& progression) {
  Append("progression", LevelNamed(progression),
         {{"status", lp::NameOf(status)}, {"progression", Clip(progression)}});
}

void EventLog::Design(const std::string& eventId) {
  Append("design", 0, {{"eventId", Clip(eventId)}});
}

void EventLog::Purchase(const std::string& item, int price, int moneyAfter) {
  // The collector takes only the named kinds and refuses a whole batch for one it does not
  // know, so the upload carries the sale as a design event naming the skin and its price. Both
  // carry one event id: the sale the log shows is the one the store counts.
  const std::string id = RandomHexId(wire::kIdHexDigits);
  // The file line alone carries money_after; the design id has room for the skin and the price.
  Append("purchase", 0, {{"item", Clip(item)}, {"price", price}, {"money_after", moneyAfter}},
         Goes::FileOnly, id);
  Append("design", 0, {{"eventId", Clip(ShopSaleDesignId(item, price))}}, Goes::ForwardOnly, id);
}

void EventLog::Ad(lp::AdAction action, lp::AdType type, const std::string& adNetwork,
                  const std::string& placement) {
  // The level is read out of adNetwork, where "Level3" and "3" both give 3, and the clipped text
  // is kept beside it.
  Append("ad", LevelNamed(adNetwork),
         {{"action", lp::NameOf(action)},
          {"adType", lp::NameOf(type)},
          {"adNetwork", Clip(adNetwork)},
          {"placement", Clip(placement)}});
}

void EventLog::LevelResult(lp::LevelOutcome outcome, int level) {
  Append("level", level, {{"result", lp::NameOf(outcome)}});
}

}  // namespace lipchain
