// Everything a run of the game needs around the engine: asset folder, log file, saved
// preferences, haptics, the analytics event log, the test ad service and random seed. Entry points
// make one session and then one engine.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ads/test_ad_service.h"
#include "app/options.h"
#include "platform/engine.h"

namespace lp {
class SqlitePrefs;
class FileLogSink;
class LogHaptics;
}  // namespace lp

namespace lipchain {

class EventLog;
class EventQueue;
class SaveRetry;
class TestAdService;
class Uploader;
enum class UploadGate;

class Session {
 public:
  explicit Session(const Options& options);
  ~Session();  // saves the preferences before the store closes
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Ok() const { return ok_; }
  lp::Engine& Engine() { return *engine_; }
  const std::string& DataDir() const { return dataDir_; }
  // Why this run's progress is not being saved (another copy of the game writes the data
  // folder, it is read-only, there is no store at all), or empty while it is.
  std::string NotSavedReason() const;
  // The test ad service, or null with --ads off.
  TestAdService* Ads() { return ads_.get(); }
  // Ends the process at once once the preferences are saved, without taking the scene, the
  // renderer and the libraries apart: the operating system frees all of it anyway, and doing it
  // by hand made closing the window take several times as long as it needs to. Logs and
  // analytics events are already written line by line, so nothing else is lost.
  [[noreturn]] void ExitNow(int status);

 private:
  bool ok_ = false;
  std::string dataDir_;
  std::unique_ptr<lp::FileLogSink> logFile_;
  std::unique_ptr<lp::SqlitePrefs> prefs_;
  std::unique_ptr<lp::LogHaptics> haptics_;
  void StartAnalytics(const Options& options);
  std::unique_ptr<EventQueue> queue_;
  std::unique_ptr<Uploader> uploader_;
  std::unique_ptr<EventLog> analytics_;
  std::unique_ptr<TestAdService> ads_;
  std::unique_ptr<SaveRetry> saveRetry_;  // outlives the engine, whose frames call it
  std::unique_ptr<lp::Engine> engine_;
};

// The folder with the game's assets: the option, $LIPCHAIN_ASSETS, next to the program, or the
// source tree it was built from.
std::string FindAssetDir(const std::string& fromOption);

// The analytics event log of a data folder.
std::string AnalyticsPath(const std::string& dataDir);
// The queue of analytics events waiting for the collector.
std::string QueuePath(const std::string& dataDir);
// What the player's stored consent answer lets the analytics do: accepted sends, declined sends
// nothing and keeps nothing queued, not answered yet keeps the events without sending them.
// Without an ad service no consent is asked, and events are sent.
std::function<UploadGate()> ConsentGate(const Options& options, const std::string& dataDir);
// The test ad service's settings for these options (who answers its screens follows the mode:
// the player in a window, nobody headless, frozen for a screenshot).
TestAdConfig AdConfigFor(const Options& options, const std::string& dataDir);

}  // namespace lipchain
