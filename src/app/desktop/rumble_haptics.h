// Haptics in a window: each call is a debug log line and, when a game controller is connected,
// a rumble shaped like the pattern (a tick for a light impact, a long buzz for a failure).
#pragma once

#include "app/backends/log_haptics.h"
#include "platform/haptics.h"

struct _SDL_GameController;  // NOLINT(bugprone-reserved-identifier): SDL's own name

namespace lipchain {

class RumbleHaptics final : public lp::HapticsBackend {
 public:
  RumbleHaptics() = default;
  ~RumbleHaptics() override;
  RumbleHaptics(const RumbleHaptics&) = delete;
  RumbleHaptics& operator=(const RumbleHaptics&) = delete;

  // Once a frame: notices a controller plugged in or pulled out (looks at most twice a second).
  // The first call starts the game controller support.
  void Poll();

  void Play(lp::HapticType type) override;
  void Vibrate() override;
  void DeviceVibrate() override;

 private:
  void Rumble(float low, float high, unsigned milliseconds);

  lp::LogHaptics log_;
  _SDL_GameController* controller_ = nullptr;
  bool started_ = false;
  bool subsystem_ = false;
  unsigned nextScan_ = 0;  // SDL ticks
};

}  // namespace lipchain
