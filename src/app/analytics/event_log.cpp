#include "app/analytics/event_log.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/log.h"

namespace lipchain {

namespace {

std::string NewSessionId() {
  std::random_device device;
  const uint64_t clock =
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::mt19937_64 mix(clock ^ (static_cast<uint64_t>(device()) << 32));
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mix()));
  return text;
}

// UTC with milliseconds: "2026-12-23T19:50:01.234Z".
std::string Timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

// Texts that are not UTF-8 are written with replacement characters instead of failing.
std::string Json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Field(const char* name, const std::string& value) {
  return Json(name) + ":" + Json(value);
}

}  // namespace

EventLog::EventLog(const std::string& path) : path_(path), session_(NewSessionId()) {
  // The service's own build list: one entry per store build it reports.
  settings_.build = {"", ""};
  file_ = std::fopen(path.c_str(), "a");
  if (!file_) lp::Debug::LogError("analytics: cannot append to '" + path + "'; events are dropped");
}

EventLog::~EventLog() {
  if (file_) std::fclose(file_);
}

void EventLog::Append(const std::string& kind, const std::string& fields) {
  if (!file_) return;
  std::string line = "{" + Field("time", Timestamp()) + "," + Field("session", session_) + "," +
                     Field("kind", kind);
  if (!fields.empty()) line += "," + fields;
  line += "}\n";
  const bool ok = std::fputs(line.c_str(), file_) >= 0 && std::fflush(file_) == 0;
  if (!ok && !failed_) {
    failed_ = true;
    lp::Debug::LogError("analytics: writing '" + path_ + "' failed; later events may be lost");
  }
}

void EventLog::Initialize() { Append("init", "\"build\":" + Json(settings_.build)); }

void EventLog::Progression(lp::ProgressionStatus status, const std::string& progression) {
  Append("progression",
         Field("status", lp::NameOf(status)) + "," + Field("progression", progression));
}

void EventLog::Design(const std::string& eventId) { Append("design", Field("eventId", eventId)); }

void EventLog::Purchase(const std::string& item, int price, int moneyAfter) {
  Append("purchase", Field("item", item) + ",\"price\":" + std::to_string(price) +
                         ",\"money_after\":" + std::to_string(moneyAfter));
}

void EventLog::Ad(lp::AdAction action, lp::AdType type, const std::string& adNetwork,
                  const std::string& placement) {
  Append("ad", Field("action", lp::NameOf(action)) + "," + Field("adType", lp::NameOf(type)) + "," +
                   Field("adNetwork", adNetwork) + "," + Field("placement", placement));
}

}  // namespace lipchain
