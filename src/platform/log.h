// Debug log: every diagnostic line of the game and the engine goes through here.
// Lines go to every installed sink (standard error and a log file on desktop; a capture in tests).
// Any thread may log; lines never interleave.
//   Debug::Log("Saving login time:" + text);
//   Debug::LogError("scene 'PlayScene': object 'Root/Box': unknown component 'Foo'");
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lp {

enum class LogLevel { Debug, Info, Warning, Error };

// "[debug] ", "[info] ", "[warning] " or "[error] ": how every sink that writes text marks a line.
const char* LevelPrefix(LogLevel level);

// Receives every line written to the log.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

namespace Debug {
void LogDebug(std::string_view line);    // detail for developers (off the terminal by default)
void Log(std::string_view line);         // an ordinary diagnostic line
void LogWarning(std::string_view line);  // something odd that the game survives
void LogError(std::string_view line);    // bad data or a failed operation, with its fallback
void AddSink(LogSink* sink);             // the sink must outlive its registration
void RemoveSink(LogSink* sink);
void SetStderrEnabled(bool enabled);         // on by default; tests turn it off while capturing
void SetStderrMinimumLevel(LogLevel level);  // quieter lines still reach the other sinks
}  // namespace Debug

// Folds a run of one repeated line, so a fault that logs the same line every frame cannot fill
// a disk: the first line is written, the repeats are counted, and the count is written as one
// line when a different line comes, on Flush(), and every kCountEvery repeats in between.
class RepeatFolder {
 public:
  using Output = std::function<void(LogLevel, std::string_view)>;
  static constexpr size_t kCountEvery = 100000;

  void Write(LogLevel level, std::string_view line, const Output& out);
  void Flush(const Output& out);

 private:
  std::string last_;
  LogLevel lastLevel_ = LogLevel::Info;
  bool any_ = false;
  size_t repeats_ = 0;  // not yet reported
};

// Collects log lines for as long as it lives; for tests.
class LogCapture final : public LogSink {
 public:
  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Write(LogLevel level, std::string_view line) override;
  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string> Errors() const;         // lines logged as errors
  bool Contains(std::string_view fragment) const;  // any line holds the fragment
  size_t Count(std::string_view fragment) const;   // lines that hold the fragment
  void Clear() {
    lines_.clear();
    levels_.clear();
  }

 private:
  std::vector<std::string> lines_;
  std::vector<LogLevel> levels_;
};

}  // namespace lp
