// The built-in analytics service: every event becomes one JSON line appended to a file
// (analytics.jsonl in the data folder), flushed as it is written, so a crash loses nothing
// already sent. Each line: {"time", "session", "kind", "event_id", "player", "level", and the
// event's fields}. Each event can also be handed on, as the JSON the collector takes, to the
// device's upload queue.
//   EventLog log("/data/analytics.jsonl", playerId);
//   log.SetForward([&](const std::string& id, const std::string& json) { queue.Push(id, json); });
//   lp::Analytics::SetService(&log);
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/analytics.h"

namespace lipchain {

class EventLog final : public lp::AnalyticsService {
 public:
  // Receives each event's id and its JSON as the collector takes it.
  using Forward = std::function<void(const std::string& eventId, const std::string& json)>;

  // Opens the file for appending; when it cannot be opened, one error line and no lines kept
  // (events are still forwarded). An empty path keeps no file. Without a player id a random one
  // serves for this log.
  explicit EventLog(const std::string& path, std::string playerId = "");
  ~EventLog() override;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // Set before the log is installed as the service.
  void SetForward(Forward forward) { forward_ = std::move(forward); }

  lp::AnalyticsSettings& Settings() override { return settings_; }
  void Initialize() override;
  void Progression(lp::ProgressionStatus status, const std::string& progression) override;
  void Design(const std::string& eventId) override;
  void Purchase(const std::string& item, int price, int moneyAfter) override;
  void Ad(lp::AdAction action, lp::AdType type, const std::string& adNetwork,
          const std::string& placement) override;
  void LevelResult(lp::LevelOutcome outcome, int level) override;

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& SessionId() const { return session_; }
  const std::string& PlayerId() const { return player_; }

 private:
  // Where an event goes: the file and the upload, or only one of them.
  enum class Goes { Both, FileOnly, ForwardOnly };
  // `fields` holds the event's own fields; `level` is the level it names (0 for none). A new
  // random event id unless `eventId` gives one.
  void Append(const std::string& kind, int32_t level, const nlohmann::json& fields,
              Goes goes = Goes::Both, std::string eventId = "");

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string session_;
  std::string player_;
  lp::AnalyticsSettings settings_;
  Forward forward_;
  bool failed_ = false;  // a write failed once; reported once
};

// A text as the collector takes it: valid UTF-8 (bad bytes become '?'), at most `maxBytes`
// long, cut at a character boundary.
std::string ClipText(const std::string& text, size_t maxBytes);
// The level a text names: "Level3" and "3" give 3; anything else 0.
int32_t LevelNamed(const std::string& text);

// The collector knows no purchase kind, so a sale travels as a design event with this id:
// "shop_<skin>_<price>".
std::string ShopSaleDesignId(const std::string& item, int64_t price);
// The skin and price of a sale's design id; false for any other design id.
bool ReadShopSaleDesignId(const std::string& designId, std::string& item, int64_t& price);

}  // namespace lipchain
