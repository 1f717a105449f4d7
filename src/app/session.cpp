// Session set-up and tear-down.
#include "app/session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/analytics/event_log.h"
#include "app/backends/data_dir.h"
#include "app/backends/file_log_sink.h"
#include "app/backends/log_haptics.h"
#include "app/backends/sqlite_prefs.h"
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

std::string FindAssetDir(const std::string& fromOption) {
  if (!fromOption.empty()) return fromOption;
  if (const char* env = std::getenv("LIPCHAIN_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::is_directory(exe.parent_path() / "assets"))
    return (exe.parent_path() / "assets").string();
  return LIPCHAIN_SOURCE_ASSETS;
}

std::string AnalyticsPath(const std::string& dataDir) {
  return (fs::path(dataDir) / "analytics.jsonl").string();
}

TestAdConfig AdConfigFor(const Options& options, const std::string& dataDir) {
  TestAdConfig config;
  if (options.ads == "nofill") config.fill = AdFill::NoFill;
  if (options.ads == "fail-show") config.fill = AdFill::FailShow;
  if (options.ads == "slow") config.fill = AdFill::Slow;
  config.regionEu = options.region == "eu";
  config.policy = options.headless              ? ScreenPolicy::Auto
                  : !options.screenshot.empty() ? ScreenPolicy::Hold
                                                : ScreenPolicy::Interactive;
  config.consentFile = (fs::path(dataDir) / "ad_consent.txt").string();
  return config;
}

Session::Session(const Options& options) {
  lp::Resources::SetAssetRoot(FindAssetDir(options.assetDir));
  dataDir_ = options.dataDir.empty() ? lp::DefaultDataDir() : options.dataDir;
  logFile_ = std::make_unique<lp::FileLogSink>((fs::path(dataDir_) / "lipchain.log").string());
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
  analytics_ = std::make_unique<EventLog>(AnalyticsPath(dataDir_));
  lp::Analytics::SetService(analytics_.get());
  if (options.ads != "off") {
    const TestAdConfig adConfig = AdConfigFor(options, dataDir_);
    if (!options.consent.empty()) {
      std::ofstream(adConfig.consentFile, std::ios::trunc)
          << (options.consent == "accept" ? lp::AdConsent::LEVEL_PERSONALIZED
                                          : lp::AdConsent::LEVEL_NON_PERSONALIZED)
          << "\n";
    }
    ads_ = std::make_unique<TestAdService>(adConfig);
    lp::Ads::SetService(ads_.get());
  }
  const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
  lp::Random::InitState(options.seedGiven ? options.seed : static_cast<uint32_t>(clock));
  lp::EngineConfig config;
  config.screenWidth = options.width;
  config.screenHeight = options.height;
  engine_ = std::make_unique<lp::Engine>(config);
  ok_ = true;
}

Session::~Session() {
  engine_.reset();  // the ad manager lets go of the ad service's handlers here
  lp::Ads::SetService(nullptr);
  ads_.reset();
  lp::Analytics::SetService(nullptr);
  analytics_.reset();
  lp::Debug::SetStderrMinimumLevel(lp::LogLevel::Info);
  if (prefs_) prefs_->SaveAtExit();
  lp::Prefs::SetBackend(nullptr);
  lp::Haptics::SetBackend(nullptr);
  if (logFile_) lp::Debug::RemoveSink(logFile_.get());
}

}  // namespace lipchain
