#include "data/SwitchSetting.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"

namespace {

// The malformed value last logged per key. The sound player reads its switch every frame, so a
// bad value is logged when it is first seen (or changes), not at every read.
std::map<std::string, std::string, std::less<>>& Reported() {
  static std::map<std::string, std::string, std::less<>> reported;
  return reported;
}

void ReportMalformed(std::string_view key, const std::string& what) {
  auto& reported = Reported();
  const auto it = reported.find(key);
  if (it != reported.end() && it->second == what) return;
  reported[std::string(key)] = what;
  lp::Debug::LogError("setting '" + std::string(key) + "': stored " + what +
                      " is neither 0 (off) nor 1 (on); it reads as on, as on a first start");
}

}  // namespace

bool SwitchSettingOn(std::string_view key) {
  const lp::PrefsBackend& store = lp::Prefs::Backend();
  if (!store.HasKey(key)) return true;
  const std::optional<int32_t> value = store.GetInt(key);
  if (value == 0 || value == 1) {
    Reported().erase(std::string(key));
    return *value == 1;
  }
  ReportMalformed(key, value ? std::to_string(*value) : std::string("a text"));
  return true;
}
