// Resource loader: resolves names under the asset folder and reads whole files.
// Names come from level data and scene files, so anything that could escape the folder is refused.
#include "platform/resources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/asset_limits.h"
#include "platform/log.h"

namespace lp::Resources {
namespace {

std::string& Root() {
  static std::string root = "assets";
  return root;
}

// Why a name is refused, or null when it is fine.
const char* RefusalReason(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name.find('\0') != std::string_view::npos) return "name holds a NUL character";
  if (name.front() == '/' || name.front() == '\\') return "name leaves the asset folder";
  if (name.find('\\') != std::string_view::npos) return "name leaves the asset folder";
  if (name.find(':') != std::string_view::npos) return "name leaves the asset folder";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return "name leaves the asset folder";
    start = end + 1;
  }
  return nullptr;
}

void LogRefusal(std::string_view name, std::string_view reason) {
  // A raw NUL would cut the line short in most viewers; show it escaped.
  std::string shown;
  for (char c : name) {
    if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  Debug::LogError("resource '" + shown + "': " + std::string(reason));
}

std::string Join(std::string_view name, std::string_view extension) {
  std::string path = Root();
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(name);
  path.append(extension);
  return path;
}

// True when the path, with every symlink in it resolved, still lies under the asset root (itself
// resolved, so an asset folder that is a link works). A path that does not exist is inside.
bool ResolvesInsideRoot(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path root = fs::weakly_canonical(Root().empty() ? "." : Root(), ec);
  if (ec) return false;
  auto r = root.begin(), p = real.begin();
  for (; r != root.end() && !r->empty(); ++r, ++p)
    if (p == real.end() || *p != *r) return false;
  return true;
}

constexpr const char* kOutsideByLink = "refused: a link leads outside the asset folder";

// What became of reading one file: its bytes, or why not ("no such file" only when there is
// nothing at the path at all; a file that is there but cannot be used is "refused").
struct ReadResult {
  std::optional<std::string> bytes;
  std::string why;
  bool missing = false;
};

std::string KindOf(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::directory:
      return "a folder";
    case file_type::fifo:
      return "a FIFO";
    case file_type::socket:
      return "a socket";
    case file_type::block:
    case file_type::character:
      return "a device";
    default:
      return "not a plain file";
  }
}

std::string SizeText(std::uintmax_t bytes) {
  constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Reads the whole file, refusing one that is not a regular file (opening a FIFO would wait for a
// writer) or larger than `limit` (checked before reading, and again while reading, for a file
// that grows meanwhile).
ReadResult ReadFile(const std::string& path, std::uintmax_t limit) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) {
    // A link to nothing is as good as no file.
    return {std::nullopt, "no such file", true};
  }
  if (!fs::is_regular_file(status)) return {std::nullopt, "refused: " + KindOf(status.type())};
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return {std::nullopt, "refused: cannot be read (" + ec.message() + ")"};
  const auto tooLarge = [&](std::uintmax_t bytes) {
    return ReadResult{std::nullopt, "refused: " + SizeText(bytes) + ", more than the " +
                                        SizeText(limit) + " an asset file may have"};
  };
  if (size > limit) return tooLarge(size);
  // C files rather than streams: the streams would bring their locale tables into the web build.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                           std::fclose);
  if (!in)
    return {std::nullopt, "refused: cannot be read (" + std::string(std::strerror(errno)) + ")"};
  // One read at the size the file has: a stream copy grows its buffer step by step and copies
  // it once more at the end, ten times slower for a font, and start-up reads a few of those.
  std::string bytes(static_cast<size_t>(size) + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in.get()));
  // A file that grew since its size was taken is read on to its end, within the limit.
  while (!std::ferror(in.get()) && !std::feof(in.get()) && bytes.size() <= limit) {
    char chunk[65536];
    bytes.append(chunk, std::fread(chunk, 1, sizeof chunk, in.get()));
  }
  if (std::ferror(in.get())) return {std::nullopt, "refused: cannot be read"};
  if (bytes.size() > limit) return tooLarge(bytes.size());
  return {std::move(bytes), ""};
}

}  // namespace

void SetAssetRoot(std::string path) { Root() = std::move(path); }

const std::string& AssetRoot() { return Root(); }

bool IsSafeName(std::string_view name) { return RefusalReason(name) == nullptr; }

std::optional<std::string> PathFor(std::string_view name, std::string_view extension) {
  if (const char* reason = RefusalReason(name)) {
    LogRefusal(name, reason);
    return std::nullopt;
  }
  std::string path = Join(name, extension);
  if (!ResolvesInsideRoot(path)) {
    LogRefusal(name, kOutsideByLink);
    return std::nullopt;
  }
  return path;
}

std::optional<std::string> LoadText(std::string_view name) {
  if (const char* reason = RefusalReason(name)) {
    LogRefusal(name, reason);
    return std::nullopt;
  }
  for (const char* extension : {".json", ".txt"}) {
    const std::string path = Join(name, extension);
    if (!ResolvesInsideRoot(path)) {
      LogRefusal(name, kOutsideByLink);
      return std::nullopt;
    }
    ReadResult read = ReadFile(path, AssetLimits::kMaxTextBytes);
    if (read.bytes) return std::move(read.bytes);
    if (read.missing) continue;
    LogRefusal(std::string(name) + extension, read.why);
    return std::nullopt;
  }
  LogRefusal(name, "no such file");
  return std::nullopt;
}

std::optional<std::string> LoadBytes(std::string_view relativePath) {
  if (const char* reason = RefusalReason(relativePath)) {
    LogRefusal(relativePath, reason);
    return std::nullopt;
  }
  const std::string path = Join(relativePath, "");
  if (!ResolvesInsideRoot(path)) {
    LogRefusal(relativePath, kOutsideByLink);
    return std::nullopt;
  }
  ReadResult read = ReadFile(path, AssetLimits::kMaxBinaryBytes);
  if (read.bytes) {
    // No font, sprite or sound is ever empty; a 0-byte file is a broken copy.
    if (!read.bytes->empty()) return std::move(read.bytes);
    LogRefusal(relativePath, "refused: the file is empty");
    return std::nullopt;
  }
  LogRefusal(relativePath, read.why);
  return std::nullopt;
}

}  // namespace lp::Resources
