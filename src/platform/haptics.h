// Haptics: typed patterns, a plain vibration and the device's own vibration.
// The backend is chosen by the entry point; the default one ignores every call.
//   Haptics::Play(HapticType::Success);
#pragma once

#include <vector>

namespace lp {

enum class HapticType { Success, Warning, Failure, LightImpact };

// What a call asked the device to do, as recorded by RecordingHaptics.
enum class HapticEvent { Success, Warning, Failure, LightImpact, Vibrate, DeviceVibrate };

class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  virtual void Play(HapticType type) = 0;
  virtual void Vibrate() = 0;        // the haptics service's plain vibration
  virtual void DeviceVibrate() = 0;  // the engine's own device vibration
};

// Keeps every call in order; for tests.
class RecordingHaptics final : public HapticsBackend {
 public:
  void Play(HapticType type) override;
  void Vibrate() override { events.push_back(HapticEvent::Vibrate); }
  void DeviceVibrate() override { events.push_back(HapticEvent::DeviceVibrate); }
  std::vector<HapticEvent> events;
};

namespace Haptics {
void Play(HapticType type);
void Vibrate();
void DeviceVibrate();
void SetBackend(HapticsBackend* backend);  // not owned; null ignores every call
}  // namespace Haptics

}  // namespace lp
