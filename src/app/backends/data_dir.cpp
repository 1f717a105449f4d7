// Desktop data folder, following the XDG base directory convention.
#include "app/backends/data_dir.h"

#include <cstdlib>

#include "platform/log.h"

namespace lp {

namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string DefaultDataDir() {
  // The XDG convention ignores relative values; so do we.
  const std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return xdg + "/lipchain";
  const std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return home + "/.local/share/lipchain";
  lp::Debug::LogWarning("neither XDG_DATA_HOME nor HOME is set; saving under ./lipchain_data");
  return "lipchain_data";
}

}  // namespace lp
