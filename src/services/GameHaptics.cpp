// The haptics switch in front of the haptics service.
#include "services/GameHaptics.h"

#include "core/G.h"
#include "platform/prefs.h"

namespace GameHaptics {

bool On() { return lp::Prefs::GetInt(G::HAPTICS, 1) == 1; }

void Play(lp::HapticType type) {
  if (On()) lp::Haptics::Play(type);
}

void Vibrate() {
  if (On()) lp::Haptics::Vibrate();
}

void DeviceVibrate() {
  if (On()) lp::Haptics::DeviceVibrate();
}

}  // namespace GameHaptics
