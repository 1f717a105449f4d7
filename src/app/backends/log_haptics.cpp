// Haptic patterns as log lines.
#include "app/backends/log_haptics.h"

#include "platform/log.h"

namespace lp {

namespace {
// Turns each haptic request into one debug log line, with Play() taking the pattern's wording from
// this lookup and the two vibrate calls using fixed text.
const char* NameOf(lp::HapticType type) {
  switch (type) {
    case lp::HapticType::Success:
      return "success";
    case lp::HapticType::Warning:
      return "warning";
    case lp::HapticType::Failure:
      return "failure";
    case lp::HapticType::LightImpact:
      return "light impact";
  }
  // Reached only by a value outside the cases above.
  return "?";
}
}  // namespace

void LogHaptics::Play(lp::HapticType type) {
  lp::Debug::LogDebug(std::string("haptic: ") + NameOf(type));
}
void LogHaptics::Vibrate() { lp::Debug::LogDebug("haptic: vibrate"); }
void LogHaptics::DeviceVibrate() { lp::Debug::LogDebug("haptic: device vibrate"); }

}  // namespace lp
