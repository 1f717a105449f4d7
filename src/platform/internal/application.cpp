// The version text comes from the build (LIPCHAIN_VERSION).
#include "platform/application.h"

#ifndef LIPCHAIN_VERSION
#define LIPCHAIN_VERSION "0.0.0"
#endif

namespace lp::Application {
namespace {
std::string& Stored() {
  static std::string version = LIPCHAIN_VERSION;
  return version;
}
}  // namespace

const std::string& Version() { return Stored(); }
void SetVersion(std::string version) { Stored() = std::move(version); }
}  // namespace lp::Application
