// The game's haptic and vibration calls, each played only while the player's haptics switch is
// on, read as the settings panel reads it (data/SwitchSetting.h).
//   GameHaptics::Play(lp::HapticType::Success);
#pragma once

#include "platform/haptics.h"

namespace GameHaptics {

bool On();  // the haptics switch as stored
void Play(lp::HapticType type);
void Vibrate();        // the haptics service's plain vibration
void DeviceVibrate();  // the device's own vibration

}  // namespace GameHaptics
