// Desktop log file sink.
#include "app/backends/file_log_sink.h"

#include <filesystem>

namespace lp {

FileLogSink::FileLogSink(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  file_ = std::fopen(path.c_str(), "a");
  if (file_ == nullptr) lp::Debug::LogError("log file '" + path + "': cannot open for appending");
}

FileLogSink::~FileLogSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileLogSink::Write(lp::LogLevel level, std::string_view line) {
  if (file_ == nullptr) return;
  std::fprintf(file_, "%s%.*s\n", lp::LevelPrefix(level), static_cast<int>(line.size()),
               line.data());
  std::fflush(file_);
}

}  // namespace lp
