/*
 * Sends each haptic call to the debug log and then, if a game controller is open, to its motors.
 * Poll is what finds, opens and drops the controller, so without calls to it the patterns are
 * logged and nothing rumbles. The controller pointer is the shared state: null means none is open.
 */
#include "app/desktop/rumble_haptics.h"

#include <SDL.h>

#include <string>

#include "platform/log.h"

namespace lipchain {

RumbleHaptics::~RumbleHaptics() {
  // The controller is closed before the subsystem it belongs to is shut down.
  if (controller_) SDL_GameControllerClose(controller_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void RumbleHaptics::Poll() {
  // Controller support starts at the first poll, not at construction: starting it takes a few
  // milliseconds that the first frame should not wait for.
  if (!started_) {
    started_ = true;
    subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!subsystem_)
      lp::Debug::LogDebug(std::string("haptics: no game controller support: ") + SDL_GetError());
  }
  if (!subsystem_) return;
  // A pulled-out controller is closed here, and the same call may go on to look for another.
  if (controller_ && !SDL_GameControllerGetAttached(controller_)) {
    SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    lp::Debug::LogDebug("haptics: game controller removed");
  }
  if (controller_ || SDL_GetTicks() < nextScan_) return;
  // The next look is at least 500 ms away, whether or not this one finds a controller.
  nextScan_ = SDL_GetTicks() + 500;
  SDL_GameControllerUpdate();
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    controller_ = SDL_GameControllerOpen(i);
    if (controller_) {
      const char* name = SDL_GameControllerName(controller_);
      lp::Debug::LogDebug(std::string("haptics: rumbling game controller '") + (name ? name : "?") +
                          "'");
      return;
    }
  }
}

void RumbleHaptics::Rumble(float low, float high, unsigned milliseconds) {
  if (!controller_) return;
  // Maps 0 to 1 onto SDL's 16-bit motor range, so 0.35 becomes 22937; values outside 0 to 1 would
  // not fit.
  auto strength = [](float v) { return static_cast<Uint16>(v * 65535.0f); };
  SDL_GameControllerRumble(controller_, strength(low), strength(high), milliseconds);
}

void RumbleHaptics::Play(lp::HapticType type) {
  // Logged first, so the line appears with no controller too.
  log_.Play(type);
  switch (type) {
    case lp::HapticType::Success:
      Rumble(0.4f, 0.8f, 120);
      break;
    case lp::HapticType::Warning:
      Rumble(0.8f, 0.4f, 200);
      break;
    case lp::HapticType::Failure:
      Rumble(1.0f, 1.0f, 350);
      break;
    case lp::HapticType::LightImpact:
      Rumble(0.0f, 0.35f, 40);
      break;
  }
}

void RumbleHaptics::Vibrate() {
  log_.Vibrate();
  Rumble(0.6f, 0.6f, 250);
}

void RumbleHaptics::DeviceVibrate() {
  log_.DeviceVibrate();
  Rumble(0.9f, 0.9f, 400);
}

}  // namespace lipchain
