// Analytics facade: one lock around the installed service, so events from the ad service's
// thread and the frame thread never interleave inside it.
#include "platform/analytics.h"

namespace lp {

// Passes analytics calls to the one installed service, turns the event enums into their text
// names, and supplies an in-memory service that records what it is given. Each forwarding function
// takes the shared mutex before it looks at the service pointer, so a call made with no service
// installed does nothing. The mutex is not recursive: a service must not call back into these
// functions from inside one of its own methods.
const char* NameOf(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "?";
}

const char* NameOf(AdAction action) {
  switch (action) {
    case AdAction::Show:
      return "show";
    case AdAction::Clicked:
      return "clicked";
    case AdAction::RewardReceived:
      return "reward_received";
  }
  return "?";
}

const char* NameOf(AdType type) {
  switch (type) {
    case AdType::RewardedVideo:
      return "rewarded_video";
    case AdType::Interstitial:
      return "interstitial";
  }
  return "?";
}

// Started gives "start", the same text as ProgressionStatus::Start, not "started".
const char* NameOf(LevelOutcome outcome) {
  switch (outcome) {
    case LevelOutcome::Started:
      return "start";
    case LevelOutcome::Won:
      return "won";
    case LevelOutcome::Lost:
      return "lost";
  }
  return "?";
}

void MemoryAnalytics::LevelResult(LevelOutcome outcome, int level) {
  levelResults.push_back({outcome, level});
}

// The kind text tells a reader of events which of the other members were filled in; here they are
// status and progression.
void MemoryAnalytics::Progression(ProgressionStatus status, const std::string& progression) {
  AnalyticsEvent e;
  e.kind = "progression";
  e.status = NameOf(status);
  e.progression = progression;
  events.push_back(std::move(e));
}

void MemoryAnalytics::Design(const std::string& eventId) {
  AnalyticsEvent e;
  e.kind = "design";
  e.eventId = eventId;
  events.push_back(std::move(e));
}

void MemoryAnalytics::Ad(AdAction action, AdType type, const std::string& adNetwork,
                         const std::string& placement) {
  AnalyticsEvent e;
  e.kind = "ad";
  e.action = NameOf(action);
  e.adType = NameOf(type);
  e.adNetwork = adNetwork;
  e.placement = placement;
  events.push_back(std::move(e));
}

// Purchases and level results go to lists of their own, so their order relative to the entries in
// events is not kept.
void MemoryAnalytics::Purchase(const std::string& item, int price, int moneyAfter) {
  purchases.push_back({item, price, moneyAfter});
}

namespace Analytics {
namespace {
AnalyticsService* g_service = nullptr;
}

// Being a local static, the mutex is built on first use, so code that runs during static
// initialisation can already lock it.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Takes no lock itself; a caller that needs the service to stay installed while using it has to
// hold Lock().
AnalyticsService* Installed() { return g_service; }

// Waits for a forwarded call in progress, so once this returns none is still inside the previous
// service. Only the pointer is kept, so the service must outlive its installation; null uninstalls
// it.
void SetService(AnalyticsService* service) {
  std::lock_guard<std::mutex> hold(Lock());
  g_service = service;
}

void Initialize() {
  std::lock_guard<std::mutex> hold(Lock());
  if (g_service) g_service->Initialize();
}

void Progression(ProgressionStatus status, const std::string& progression) {
  std::lock_guard<std::mutex> hold(Lock());
  if (g_service) g_service->Progression(status, progression);
}

void Design(const std::string& eventId) {
  std::lock_guard<std::mutex> hold(Lock());
  if (g_service) g_service->Design(eventId);
}

void Ad(AdAction action, AdType type, const std::string& adNetwork, const std::string& placement) {
  std::lock_guard<std::mutex> hold(Lock());
  if (g_service) g_service->Ad(action, type, adNetwork, placement);
}

void Purchase(const std::string& item, int price, int moneyAfter) {
  std::lock_guard<std::mutex> hold(Lock());
  if (g_service) g_service->Purchase(item, price, moneyAfter);
}

void LevelResult(LevelOutcome outcome, int level) {
  std::lock_guard<std::mutex> hold(Lock());
  if (g_service) g_service->LevelResult(outcome, level);
}

}  // namespace Analytics
}  // namespace lp
