// The haptics switch in front of the haptics service.
#include "services/GameHaptics.h"

#include "core/G.h"
#include "data/SwitchSetting.h"

namespace GameHaptics {

bool On() { return SwitchSettingOn(G::HAPTICS); }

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
