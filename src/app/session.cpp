// Session set-up and tear-down.
#include "app/session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/analytics/event_log.h"
#include "app/analytics/event_queue.h"
#include "app/analytics/player_id.h"
#include "app/analytics/uploader.h"
#include "app/backends/data_dir.h"
#include "app/backends/file_log_sink.h"
#include "app/backends/log_haptics.h"
#include "app/backends/sqlite_prefs.h"
#include "app/save_retry.h"
#include "core/G.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "vocab/GameKeys.h"

#ifndef LIPCHAIN_SOURCE_ASSETS
#define LIPCHAIN_SOURCE_ASSETS "assets"
#endif

namespace lipchain {

namespace fs = std::filesystem;

// The first source that gives a path wins, in the order option, environment, program folder,
// built-in path. The option and the variable are returned as given, with no test that the folder
// exists; the folder beside the program is taken when it is really there.
std::string FindAssetDir(const std::string& fromOption) {
  if (!fromOption.empty()) return fromOption;
  // The second test makes a variable that is set but empty count as unset.
  if (const char* env = std::getenv("LIPCHAIN_ASSETS"); env && *env) return env;
  std::error_code ec;
  // The link names the running program on Linux. Passing `ec` turns a failed read into an error
  // value instead of an exception, and the built-in path is used then.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::is_directory(exe.parent_path() / "assets"))
    return (exe.parent_path() / "assets").string();
  return LIPCHAIN_SOURCE_ASSETS;
}

std::string AnalyticsPath(const std::string& dataDir) {
  return (fs::path(dataDir) / "analytics.jsonl").string();
}

// A mode not matched here, such as "fill", leaves the config's own default fill in place.
// ConsentGate also calls this to learn the consent file's path, so the ad service and the
// analytics gate look at the same file.
TestAdConfig AdConfigFor(const Options& options, const std::string& dataDir) {
  TestAdConfig config;
  if (options.ads == "nofill") config.fill = AdFill::NoFill;
  if (options.ads == "fail-show") config.fill = AdFill::FailShow;
  if (options.ads == "slow") config.fill = AdFill::Slow;
  config.regionEu = options.region == "eu";
  // Headless is tested first, so a headless run that also takes a screenshot gets Auto, not Hold.
  config.policy = options.headless              ? ScreenPolicy::Auto
                  : !options.screenshot.empty() ? ScreenPolicy::Hold
                                                : ScreenPolicy::Interactive;
  config.consentFile = (fs::path(dataDir) / "ad_consent.txt").string();
  return config;
}

// The order matters: the log comes before whatever may report an error, and the backends and
// services are in place before the engine is built. A store that fails to open does not stop the
// session; it goes on with `prefs_` null, which later code has to test.
Session::Session(const Options& options) {
  lp::Resources::SetAssetRoot(FindAssetDir(options.assetDir));
  dataDir_ = options.dataDir.empty() ? lp::DefaultDataDir() : options.dataDir;
  logFile_ = std::make_unique<lp::FileLogSink>((fs::path(dataDir_) / "lipchain.log").string());
  // The sink is handed over as a raw pointer while the session keeps ownership, so the destructor
  // has to remove it before `logFile_` is freed.
  lp::Debug::AddSink(logFile_.get());
  // The terminal shows what needs attention; every line, haptics included, is in the log file.
  G::DebugTools = options.debug;
  lp::Debug::SetStderrMinimumLevel(options.verbose ? lp::LogLevel::Debug : lp::LogLevel::Warning);
  prefs_ = lp::SqlitePrefs::Open((fs::path(dataDir_) / "prefs.db").string());
  if (!prefs_) {
    lp::Debug::LogError("saved progress unavailable in '" + dataDir_ + "'; playing without saving");
  } else {
    lp::Prefs::SetBackend(prefs_.get());
  }
  // Every mode plays the level asked for: stored before the play scene reads it.
  if (options.level) {
    lp::Prefs::SetInt(GameKeys::LEVEL, *options.level);
    lp::Prefs::SaveOrLog("the level given on the command line");
  }
  haptics_ = std::make_unique<lp::LogHaptics>();
  lp::Haptics::SetBackend(haptics_.get());
  StartAnalytics(options);
  if (options.ads != "off") {
    const TestAdConfig adConfig = AdConfigFor(options, dataDir_);
    if (!options.consent.empty()) {
      // The temporary stream closes at the end of this statement, so the answer is completely on
      // disk before the ad service is built with this path. Truncating replaces an earlier answer,
      // and the bare number is the form ConsentGate parses.
      std::ofstream(adConfig.consentFile, std::ios::trunc)
          << (options.consent == "accept" ? lp::AdConsent::LEVEL_PERSONALIZED
                                          : lp::AdConsent::LEVEL_NON_PERSONALIZED)
          << "\n";
    }
    ads_ = std::make_unique<TestAdService>(adConfig);
    lp::Ads::SetService(ads_.get());
  }
  const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
  // A given seed makes the random sequence repeatable. Otherwise the clock count is cut to its low
  // 32 bits, the part that differs most between runs.
  lp::Random::InitState(options.seedGiven ? options.seed : static_cast<uint32_t>(clock));
  lp::EngineConfig config;
  config.screenWidth = options.width;
  config.screenHeight = options.height;
  engine_ = std::make_unique<lp::Engine>(config);
  // The retry takes references to both objects, so it is made after the engine and skipped when
  // there is no store to save to.
  if (prefs_) saveRetry_ = std::make_unique<SaveRetry>(*engine_, *prefs_);
  ok_ = true;
}

// Each stage depends on the one before. The event log is made in every case, the queue may fail to
// open, and the uploader needs both a queue and a collector URL that parses. Without a collector,
// events still reach the queue.
void Session::StartAnalytics(const Options& options) {
  const std::string playerId = LoadOrCreatePlayerId(dataDir_);
  analytics_ = std::make_unique<EventLog>(AnalyticsPath(dataDir_), playerId);
  std::function<UploadGate()> gate = ConsentGate(options, dataDir_);
  queue_ = EventQueue::Open(QueuePath(dataDir_));
  if (queue_ && !options.collector.empty()) {
    CollectorAddress address;
    std::string error;
    if (ParseCollectorUrl(options.collector, address, error))
      uploader_ = std::make_unique<Uploader>(*queue_, address, playerId, gate);
    else
      lp::Debug::LogError(error + "; analytics stay queued on this device");
  }
  if (queue_) {
    EventQueue* queue = queue_.get();
    Uploader* uploader = uploader_.get();
    // The callback holds raw pointers, so the queue and uploader must outlive its last call; the
    // destructor detaches the analytics service before freeing either. `uploader` may be null
    // here, but `queue` is not. The gate is copied in and asked anew for each event.
    analytics_->SetForward([queue, uploader, gate](const std::string& id, const std::string& json) {
      // A player who declined keeps no queue for anyone to send.
      if (gate() == UploadGate::Declined) return;
      // Both Send and Hold get this far, so events from before the player's answer are kept. The
      // uploader is woken when the push reports success.
      if (queue->Push(id, json) && uploader) uploader->Notify();
    });
  }
  lp::Analytics::SetService(analytics_.get());
}

std::function<UploadGate()> ConsentGate(const Options& options, const std::string& dataDir) {
  // Consent is asked by the ad service's dialog; without an ad service nothing asks.
  if (options.ads == "off") return [] { return UploadGate::Send; };
  const std::string file = AdConfigFor(options, dataDir).consentFile;
  // The path is captured by value, so the gate can outlive the options. Reading the file on each
  // call lets an answer given during play count at once. A missing file, text that is not a
  // number, or a number other than the two known levels gives Hold.
  return [file] {
    std::ifstream in(file);
    int level = lp::AdConsent::LEVEL_UNKNOWN;
    if (!(in >> level)) return UploadGate::Hold;
    if (level == lp::AdConsent::LEVEL_PERSONALIZED) return UploadGate::Send;
    if (level == lp::AdConsent::LEVEL_NON_PERSONALIZED) return UploadGate::Declined;
    return UploadGate::Hold;
  };
}

std::string QueuePath(const std::string& dataDir) {
  return (fs::path(dataDir) / "analytics_queue.db").string();
}

void Session::ExitNow(int status) {
  // As at a full shut-down: what is still queued gets a moment to go out, the rest stays queued
  // on disk for the next start.
  if (uploader_) uploader_->Stop(std::chrono::milliseconds(1500));
  if (prefs_) prefs_->SaveAtExit();
  // `_Exit` runs no destructors or exit handlers and need not flush C streams, so buffered output
  // is written out here first.
  std::fflush(nullptr);
  std::_Exit(status);
}

std::string Session::NotSavedReason() const {
  if (!prefs_) return "there is no store";
  return prefs_->ReadOnlyReason();
}

// Each global pointer is cleared before the object behind it is freed. The uploader goes before
// the queue it refers to, and the log sink is removed last so that messages from the earlier steps
// still reach the file.
Session::~Session() {
  engine_.reset();  // the ad manager lets go of the ad service's handlers here
  lp::Ads::SetService(nullptr);
  ads_.reset();
  lp::Analytics::SetService(nullptr);
  // What is still queued gets a moment to go out; the rest waits for the next start.
  if (uploader_) uploader_->Stop(std::chrono::milliseconds(1500));
  uploader_.reset();
  analytics_.reset();
  queue_.reset();
  lp::Debug::SetStderrMinimumLevel(lp::LogLevel::Info);
  // The store itself is freed after this body, with the other members, so it is still open for
  // this save.
  if (prefs_) prefs_->SaveAtExit();
  lp::Prefs::SetBackend(nullptr);
  lp::Haptics::SetBackend(nullptr);
  if (logFile_) lp::Debug::RemoveSink(logFile_.get());
}

}  // namespace lipchain
