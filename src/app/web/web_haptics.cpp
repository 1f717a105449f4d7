// Pattern lengths in milliseconds: short taps for impacts, a double pulse for success, a longer
// buzz for failure.
#include "app/web/web_haptics.h"

#include <emscripten/html5.h>

#include <initializer_list>

namespace {
void Pattern(std::initializer_list<int> millis) {
  int values[8] = {};
  int count = 0;
  for (int m : millis) {
    if (count < 8) values[count++] = m;
  }
  emscripten_vibrate_pattern(values, count);  // not supported: nothing happens
}
}  // namespace

void WebHaptics::Play(lp::HapticType type) {
  switch (type) {
    case lp::HapticType::Success:
      Pattern({30, 60, 30});
      break;
    case lp::HapticType::Warning:
      Pattern({50, 80, 50});
      break;
    case lp::HapticType::Failure:
      Pattern({120});
      break;
    case lp::HapticType::LightImpact:
      Pattern({15});
      break;
  }
}

void WebHaptics::Vibrate() { emscripten_vibrate(200); }
void WebHaptics::DeviceVibrate() { emscripten_vibrate(400); }
