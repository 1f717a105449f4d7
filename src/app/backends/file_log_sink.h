// Desktop log file: appends every log line, with its level prefix, to a file.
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
  // Opens (creating folders and the file as needed) for appending; logs one error on failure.
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;

  // True when the file is open and lines are being written.
  bool IsOpen() const { return file_ != nullptr; }
  // Appends one line and flushes it, so a crash loses nothing already logged.
  void Write(lp::LogLevel level, std::string_view line) override;

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace lp
