// Debug log: fans every line out to the installed sinks and, unless turned off, to standard error.
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace lp {
namespace {

struct LogState {
  std::vector<LogSink*> sinks;
  bool stderrEnabled = true;
  LogLevel stderrMinimum = LogLevel::Info;
  RepeatFolder stderrFolder;
};

void WriteStderr(LogLevel level, std::string_view line) {
  std::fprintf(stderr, "%s%.*s\n", LevelPrefix(level), static_cast<int>(line.size()), line.data());
}

// Built on first use so lines logged during static initialisation of other files still work.
LogState& State() {
  static LogState state;
  return state;
}

// The ad service logs from its own thread; one lock keeps sinks from being written at once.
// Recursive, so a sink that logs does not deadlock.
std::recursive_mutex& EmitLock() {
  static std::recursive_mutex lock;
  return lock;
}

void Emit(LogLevel level, std::string_view line) {
  std::lock_guard<std::recursive_mutex> hold(EmitLock());
  LogState& state = State();
  if (state.stderrEnabled && level >= state.stderrMinimum)
    state.stderrFolder.Write(level, line, WriteStderr);
  // A sink may unregister itself (or another) while writing; iterate over a snapshot.
  const std::vector<LogSink*> sinks = state.sinks;
  for (LogSink* sink : sinks) sink->Write(level, line);
}

}  // namespace

const char* LevelPrefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "[debug] ";
    case LogLevel::Info:
      return "[info] ";
    case LogLevel::Warning:
      return "[warning] ";
    case LogLevel::Error:
      return "[error] ";
  }
  return "";
}

void RepeatFolder::Write(LogLevel level, std::string_view line, const Output& out) {
  if (any_ && level == lastLevel_ && line == last_) {
    if (++repeats_ == kCountEvery) Flush(out);
    return;
  }
  Flush(out);
  out(level, line);
  last_.assign(line);
  lastLevel_ = level;
  any_ = true;
}

void RepeatFolder::Flush(const Output& out) {
  if (repeats_ == 0) return;
  out(lastLevel_, "(the line above repeated " + std::to_string(repeats_) + " more times)");
  repeats_ = 0;
}

namespace Debug {

void LogDebug(std::string_view line) { Emit(LogLevel::Debug, line); }
void Log(std::string_view line) { Emit(LogLevel::Info, line); }
void LogWarning(std::string_view line) { Emit(LogLevel::Warning, line); }
void LogError(std::string_view line) { Emit(LogLevel::Error, line); }

void AddSink(LogSink* sink) {
  std::lock_guard<std::recursive_mutex> hold(EmitLock());
  if (sink == nullptr) return;
  std::vector<LogSink*>& sinks = State().sinks;
  if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) sinks.push_back(sink);
}

void RemoveSink(LogSink* sink) {
  std::lock_guard<std::recursive_mutex> hold(EmitLock());
  std::vector<LogSink*>& sinks = State().sinks;
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void SetStderrEnabled(bool enabled) {
  std::lock_guard<std::recursive_mutex> hold(EmitLock());
  if (!enabled) State().stderrFolder.Flush(WriteStderr);
  State().stderrEnabled = enabled;
}
void SetStderrMinimumLevel(LogLevel level) {
  std::lock_guard<std::recursive_mutex> hold(EmitLock());
  State().stderrMinimum = level;
}

}  // namespace Debug

LogCapture::LogCapture() { Debug::AddSink(this); }

LogCapture::~LogCapture() { Debug::RemoveSink(this); }

void LogCapture::Write(LogLevel level, std::string_view line) {
  lines_.emplace_back(line);
  levels_.push_back(level);
}

std::vector<std::string> LogCapture::Errors() const {
  std::lock_guard<std::recursive_mutex> hold(EmitLock());
  std::vector<std::string> errors;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (levels_[i] == LogLevel::Error) errors.push_back(lines_[i]);
  }
  return errors;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const {
  std::lock_guard<std::recursive_mutex> hold(EmitLock());
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
    return l.find(fragment) != std::string::npos;
  }));
}

}  // namespace lp
