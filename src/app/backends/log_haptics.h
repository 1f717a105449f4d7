// Desktop haptics: a desk has no vibration motor, so each pattern becomes one debug log line.
#pragma once

#include "platform/haptics.h"

namespace lp {

class LogHaptics final : public lp::HapticsBackend {
 public:
  void Play(lp::HapticType type) override;
  void Vibrate() override;
  void DeviceVibrate() override;
};

}  // namespace lp
