// The game's haptic and vibration calls, each played only while the player's haptics switch is
// on (the stored "Haptics" is 1, or nothing is stored yet), as the settings panel shows it.
//   GameHaptics::Play(lp::HapticType::Success);
#pragma once

#include "platform/haptics.h"

namespace GameHaptics {

bool On();  // the haptics switch as stored
void Play(lp::HapticType type);
void Vibrate();        // the haptics service's plain vibration
void DeviceVibrate();  // the device's own vibration

}  // namespace GameHaptics
