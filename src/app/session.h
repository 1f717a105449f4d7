// Everything a run of the game needs around the engine: asset folder, log file, saved
// preferences, haptics and random seed. Entry points make one session and then one engine.
#pragma once

#include <memory>
#include <string>

#include "app/options.h"
#include "platform/engine.h"

namespace lp {
class SqlitePrefs;
class FileLogSink;
class LogHaptics;
}  // namespace lp

namespace lipchain {

class Session {
 public:
  explicit Session(const Options& options);
  ~Session();  // saves the preferences before the store closes
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Ok() const { return ok_; }
  lp::Engine& Engine() { return *engine_; }
  const std::string& DataDir() const { return dataDir_; }

 private:
  bool ok_ = false;
  std::string dataDir_;
  std::unique_ptr<lp::FileLogSink> logFile_;
  std::unique_ptr<lp::SqlitePrefs> prefs_;
  std::unique_ptr<lp::LogHaptics> haptics_;
  std::unique_ptr<lp::Engine> engine_;
};

// The folder with the game's assets: the option, $LIPCHAIN_ASSETS, next to the program, or the
// source tree it was built from.
std::string FindAssetDir(const std::string& fromOption);

}  // namespace lipchain
