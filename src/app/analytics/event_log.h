// The built-in analytics service: every event becomes one JSON line appended to a file
// (analytics.jsonl in the data folder), flushed as it is written, so a crash loses nothing
// already sent. Each line: {"time", "session", "kind", and the event's fields}.
//   EventLog log("/data/analytics.jsonl");
//   lp::Analytics::SetService(&log);
#pragma once

#include <cstdio>
#include <string>

#include "platform/analytics.h"

namespace lipchain {

class EventLog final : public lp::AnalyticsService {
 public:
  // Opens the file for appending; when it cannot be opened, one error line and no events kept.
  explicit EventLog(const std::string& path);
  ~EventLog() override;
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  lp::AnalyticsSettings& Settings() override { return settings_; }
  void Initialize() override;
  void Progression(lp::ProgressionStatus status, const std::string& progression) override;
  void Design(const std::string& eventId) override;
  void Purchase(const std::string& item, int price, int moneyAfter) override;
  void Ad(lp::AdAction action, lp::AdType type, const std::string& adNetwork,
          const std::string& placement) override;

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& SessionId() const { return session_; }

 private:
  // `fields` is the inside of a JSON object (without braces), already escaped.
  void Append(const std::string& kind, const std::string& fields);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string session_;
  lp::AnalyticsSettings settings_;
  bool failed_ = false;  // a write failed once; reported once
};

}  // namespace lipchain
