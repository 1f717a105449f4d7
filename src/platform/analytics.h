// Analytics service: progression, design and ad events, with settings that carry build texts.
// The entry point installs a service (a JSON-lines event log on desktop); without one the
// events are dropped. Calls may come from any thread (ad events arrive on the ad service's).
//   lp::Analytics::Progression(lp::ProgressionStatus::Complete, "Level3");
//   lp::Analytics::Ad(lp::AdAction::Show, lp::AdType::RewardedVideo, "3", "AdTriple_Reward");
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace lp {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Show, Clicked, RewardReceived };
enum class AdType { RewardedVideo, Interstitial };
// How a level went, as the game records it for its own reports (not an event of the analytics
// service's own kinds): a start, then a win or a loss; a start with neither was left.
enum class LevelOutcome { Started, Won, Lost };

// Names used in logs and event records: "start", "complete", "fail"; "show", "clicked",
// "reward_received"; "rewarded_video", "interstitial".
const char* NameOf(ProgressionStatus status);
const char* NameOf(AdAction action);
const char* NameOf(AdType type);
// "start", "won", "lost".
const char* NameOf(LevelOutcome outcome);

// The service's settings as the game sees them: the list of build texts is the service's own
// (its length fixed by the service); the game only overwrites entries.
struct AnalyticsSettings {
  std::vector<std::string> build;
};

// What a service implements. Calls arrive one at a time (the facade serialises them).
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual AnalyticsSettings& Settings() = 0;
  virtual void Initialize() = 0;
  virtual void Progression(ProgressionStatus status, const std::string& progression) = 0;
  virtual void Design(const std::string& eventId) = 0;
  virtual void Ad(AdAction action, AdType type, const std::string& adNetwork,
                  const std::string& placement) = 0;
  // A skin bought in the shop: its id, what it cost and the money left. An event of the game's
  // own; a service that only forwards the named events ignores it.
  virtual void Purchase(const std::string& /*item*/, int /*price*/, int /*moneyAfter*/) {}
  // The game's own level record; a service that only forwards the named events ignores it.
  virtual void LevelResult(LevelOutcome /*outcome*/, int /*level*/) {}
};

// One event as a plain record; what MemoryAnalytics keeps and the event log writes.
struct AnalyticsEvent {
  std::string kind;    // "progression", "design" or "ad"
  std::string status;  // progression: start / complete / fail
  std::string progression;
  std::string eventId;  // design
  std::string action;   // ad: show / clicked / reward_received
  std::string adType;   // ad: rewarded_video / interstitial
  std::string adNetwork;
  std::string placement;
  friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

// Keeps every event in memory; for tests.
class MemoryAnalytics final : public AnalyticsService {
 public:
  AnalyticsSettings& Settings() override { return settings; }
  void Initialize() override { ++initializeCount; }
  void Progression(ProgressionStatus status, const std::string& progression) override;
  void Design(const std::string& eventId) override;
  void Ad(AdAction action, AdType type, const std::string& adNetwork,
          const std::string& placement) override;
  void Purchase(const std::string& item, int price, int moneyAfter) override;
  void LevelResult(LevelOutcome outcome, int level) override;

  AnalyticsSettings settings;
  int initializeCount = 0;
  std::vector<AnalyticsEvent> events;
  struct Sale {
    std::string item;
    int price;
    int moneyAfter;
    friend bool operator==(const Sale&, const Sale&) = default;
  };
  std::vector<Sale> purchases;  // the game's own purchase records, kept apart from the events
  struct Level {
    LevelOutcome outcome;
    int level;
    friend bool operator==(const Level&, const Level&) = default;
  };
  std::vector<Level> levelResults;  // the game's own level records, kept apart from the events
};

namespace Analytics {
void SetService(AnalyticsService* service);  // not owned; null drops every event
// Runs `edit` on the installed service's settings (nothing when none is installed).
template <class Edit>
void EditSettings(Edit&& edit);
void Initialize();
void Progression(ProgressionStatus status, const std::string& progression);
void Design(const std::string& eventId);
void Ad(AdAction action, AdType type, const std::string& adNetwork, const std::string& placement);
void Purchase(const std::string& item, int price, int moneyAfter);
void LevelResult(LevelOutcome outcome, int level);

// internal: the lock and service behind the facade
std::mutex& Lock();
AnalyticsService* Installed();
}  // namespace Analytics

template <class Edit>
void Analytics::EditSettings(Edit&& edit) {
  std::lock_guard<std::mutex> hold(Lock());
  if (AnalyticsService* service = Installed()) edit(service->Settings());
}

}  // namespace lp
