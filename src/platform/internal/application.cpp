// Application facade: the version text comes from the build (LIPCHAIN_VERSION); the https check
// lives here so no backend can be handed anything else.
#include "platform/application.h"

#include "platform/log.h"

#ifndef LIPCHAIN_VERSION
#define LIPCHAIN_VERSION "0.0.0"
#endif

namespace lp::Application {

namespace {

ApplicationBackend*& Installed() {
  static ApplicationBackend* installed = nullptr;
  return installed;
}

constexpr std::string_view kScheme = "https://";

std::string& StoredVersion() {
  static std::string version = LIPCHAIN_VERSION;
  return version;
}

}  // namespace

bool IsOpenableURL(std::string_view url) {
  if (url.size() <= kScheme.size() || url.substr(0, kScheme.size()) != kScheme) return false;
  // A browser would read a blank or a control character as the end of the address or worse.
  for (const char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

const std::string& Version() { return StoredVersion(); }
void SetVersion(std::string version) { StoredVersion() = std::move(version); }

bool OpenURL(std::string_view url) {
  if (!IsOpenableURL(url)) {
    // Only the start of the address: whatever follows may be long or unprintable.
    std::string shown(url.substr(0, 40));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    Debug::LogError("refused to open '" + shown + "': only https:// addresses are opened");
    return false;
  }
  const std::string address(url);
  ApplicationBackend* backend = Installed();
  if (!backend) {
    Debug::Log("no browser here; would open " + address);
    return false;
  }
  if (!backend->OpenURL(address)) {
    Debug::LogError("the browser could not open " + address);
    return false;
  }
  Debug::Log("opened " + address);
  return true;
}

void Quit() {
  if (ApplicationBackend* backend = Installed()) backend->Quit();
}

void SetBackend(ApplicationBackend* backend) { Installed() = backend; }

}  // namespace lp::Application
