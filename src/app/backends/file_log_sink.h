// Desktop log file: appends every log line, with its level prefix, to a file. A run of one
// repeated line is written once and counted; past a size limit the file moves to "<path>.1"
// (replacing the one before) and a fresh file starts, so the log never takes more than twice the
// limit on disk.
//   auto sink = std::make_unique<FileLogSink>(DefaultDataDir() + "/lipchain.log");
//   lp::Debug::AddSink(sink.get());
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace lp {

class FileLogSink final : public lp::LogSink {
 public:
  static constexpr size_t kDefaultMaxBytes = 4u << 20;

  // Opens (creating folders and the file as needed) for appending; logs one error on failure.
  explicit FileLogSink(const std::string& path, size_t maxBytes = kDefaultMaxBytes);
  ~FileLogSink() override;
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;

  // True when the file is open and lines are being written.
  bool IsOpen() const { return file_ != nullptr; }
  // Appends one line and flushes it, so a crash loses nothing already logged.
  void Write(lp::LogLevel level, std::string_view line) override;

 private:
  void Append(lp::LogLevel level, std::string_view line);
  void Rotate();

  std::string path_;
  size_t maxBytes_;
  size_t size_ = 0;  // bytes in the current file
  lp::RepeatFolder folder_;
  std::FILE* file_ = nullptr;
};

}  // namespace lp
