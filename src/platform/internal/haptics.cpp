// Haptics facade: forwards to the installed backend, or drops the call when none is installed.
#include "platform/haptics.h"

namespace lp {

void RecordingHaptics::Play(HapticType type) {
  switch (type) {
    case HapticType::Success:
      events.push_back(HapticEvent::Success);
      break;
    case HapticType::Warning:
      events.push_back(HapticEvent::Warning);
      break;
    case HapticType::Failure:
      events.push_back(HapticEvent::Failure);
      break;
    case HapticType::LightImpact:
      events.push_back(HapticEvent::LightImpact);
      break;
  }
}

namespace Haptics {
namespace {

HapticsBackend*& Installed() {
  static HapticsBackend* installed = nullptr;
  return installed;
}

}  // namespace

void Play(HapticType type) {
  if (HapticsBackend* backend = Installed()) backend->Play(type);
}

void Vibrate() {
  if (HapticsBackend* backend = Installed()) backend->Vibrate();
}

void DeviceVibrate() {
  if (HapticsBackend* backend = Installed()) backend->DeviceVibrate();
}

void SetBackend(HapticsBackend* backend) { Installed() = backend; }

}  // namespace Haptics
}  // namespace lp
