// Haptics in the browser: navigator.vibrate where the browser has it (Android's browsers do;
// others ignore every call).
#pragma once

#include "platform/haptics.h"

class WebHaptics final : public lp::HapticsBackend {
 public:
  void Play(lp::HapticType type) override;
  void Vibrate() override;
  void DeviceVibrate() override;
};
