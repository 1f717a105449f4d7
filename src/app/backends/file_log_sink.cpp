// Desktop log file sink.
#include "app/backends/file_log_sink.h"

#include <cstring>
#include <filesystem>

namespace lp {

// Passes log lines through the repeat folder to Append(), which counts bytes and calls Rotate()
// when the limit would be passed. If the file cannot be opened, file_ stays null and writes do
// nothing.
FileLogSink::FileLogSink(const std::string& path, size_t maxBytes)
    : path_(path), maxBytes_(maxBytes) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  file_ = std::fopen(path.c_str(), "a");
  if (file_ == nullptr) {
    lp::Debug::LogError("log file '" + path + "': cannot open for appending");
    return;
  }
  // Starting from the existing size makes the limit hold across runs.
  const auto size = std::filesystem::file_size(path, ec);
  size_ = ec ? 0 : static_cast<size_t>(size);
}

FileLogSink::~FileLogSink() {
  if (file_ == nullptr) return;
  // Must come before fclose, since Append() writes whatever the folder still holds.
  folder_.Flush([this](lp::LogLevel level, std::string_view line) { Append(level, line); });
  std::fclose(file_);
}

void FileLogSink::Write(lp::LogLevel level, std::string_view line) {
  if (file_ == nullptr) return;
  folder_.Write(level, line, [this](lp::LogLevel l, std::string_view text) { Append(l, text); });
}

void FileLogSink::Append(lp::LogLevel level, std::string_view line) {
  const char* prefix = lp::LevelPrefix(level);
  const size_t bytes = std::strlen(prefix) + line.size() + 1;
  // With a limit of 100 and 90 bytes written, 10 more fit and 11 rotate. An empty file takes even
  // an oversized line.
  if (size_ > 0 && size_ + bytes > maxBytes_) Rotate();
  // Rotate() may have failed to reopen the file.
  if (file_ == nullptr) return;
  std::fprintf(file_, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
  std::fflush(file_);
  size_ += bytes;
}

void FileLogSink::Rotate() {
  std::fclose(file_);
  std::error_code ec;
  std::filesystem::rename(path_, path_ + ".1", ec);
  file_ = std::fopen(path_.c_str(), ec ? "a" : "w");
  size_ = 0;
  if (ec && file_ != nullptr) {
    // Cannot move the old file aside: start it over rather than let it grow without end.
    std::fclose(file_);
    file_ = std::fopen(path_.c_str(), "w");
  }
}

}  // namespace lp
