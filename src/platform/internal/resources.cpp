// Resource loader: resolves names under the asset folder and reads whole files.
// Names come from level data and scene files, so anything that could escape the folder is refused.
#include "platform/resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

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

constexpr const char* kOutsideByLink = "a link leads outside the asset folder";

std::optional<std::string> ReadFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // One read at the size the file has: a stream copy grows its buffer step by step and copies
  // it once more at the end, ten times slower for a font, and start-up reads a few of those.
  std::string bytes;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0) {
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in.gcount()));
  }
  if (in.bad()) return std::nullopt;
  // A file that grew since its size was taken is read to its end.
  if (in.good() && in.peek() != std::char_traits<char>::eof()) {
    std::ostringstream rest;
    rest << in.rdbuf();
    bytes += rest.str();
  }
  if (in.bad()) return std::nullopt;
  return bytes;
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
    if (auto text = ReadFile(path)) return text;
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
  if (auto bytes = ReadFile(path)) {
    // No font, sprite or sound is ever empty; a 0-byte file is a broken copy.
    if (!bytes->empty()) return bytes;
    LogRefusal(relativePath, "the file is empty");
    return std::nullopt;
  }
  LogRefusal(relativePath, "no such file");
  return std::nullopt;
}

}  // namespace lp::Resources
