// Routing of pointer presses between the game and the ad screens.
#include "app/ads/ad_input.h"

#include "app/ads/ad_overlay.h"
#include "app/ads/test_ad_service.h"
#include "platform/engine.h"

namespace lipchain {

bool AdInputRouter::ScreenUp() const { return ads_ && ads_->CoversGame(); }

void AdInputRouter::Down(int finger, glm::vec2 p) {
  if (ScreenUp()) {
    screenPresses_.insert(finger);
    return;
  }
  if (finger < 0) {
    engine_.Input().MouseMove(p);
    engine_.Input().MouseButton(0, true);
  } else {
    engine_.Input().FingerDown(finger, p);
  }
}

void AdInputRouter::Move(int finger, glm::vec2 p) {
  // A press that began on a screen stays the screen's after it closes: the game never saw it go
  // down. The mouse pointer itself still moves for the game.
  if (ScreenUp() || (finger >= 0 && screenPresses_.count(finger))) return;
  if (finger < 0)
    engine_.Input().MouseMove(p);
  else
    engine_.Input().FingerMove(finger, p);
}

void AdInputRouter::Up(int finger, glm::vec2 p) {
  const bool screenPress = screenPresses_.erase(finger) > 0;
  if (ScreenUp()) {
    if (screenPress) {
      const lp::EngineConfig& size = engine_.Config();
      PressAdOverlay(*ads_, p, size.screenWidth, size.screenHeight);
    } else {
      // A press that began on the game still ends for it, so no finger stays held; it never
      // acts on the screen.
      EndGamePress(finger);
    }
    return;
  }
  if (screenPress) return;  // the screen closed under it: the game never saw this press
  if (finger < 0) {
    engine_.Input().MouseMove(p);
    engine_.Input().MouseButton(0, false);
  } else {
    engine_.Input().FingerUp(finger, p);
  }
}

void AdInputRouter::Cancel(int finger) {
  const bool screenPress = screenPresses_.erase(finger) > 0;
  if (!screenPress && finger >= 0) engine_.Input().FingerCancel(finger);
}

void AdInputRouter::EndGamePress(int finger) {
  if (finger < 0)
    engine_.Input().MouseButton(0, false);
  else
    engine_.Input().FingerCancel(finger);
}

}  // namespace lipchain
