// The test ad service's screens as UI drawn over the game (a draw pass after the scene's UI),
// and the taps on them. Layout is in screen pixels, origin bottom-left, scaled from a
// 1080x1920 portrait reference so a phone-shaped window and a screenshot agree.
#pragma once

#include <glm/vec2.hpp>

#include "app/ads/test_ad_service.h"
#include "app/render/draw_list.h"

namespace lipchain {

struct OverlayRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(glm::vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

// Where the parts of a screen sit. Empty rectangles are parts the screen does not show now.
struct OverlayLayout {
  OverlayRect full;       // the whole screen
  OverlayRect panel;      // the ad card or the consent panel
  OverlayRect close;      // ad: the close button once the countdown is over
  OverlayRect countdown;  // ad: the countdown in its place before that
  OverlayRect skip;       // rewarded ad: leave before the end, without the reward
  OverlayRect primary;    // ad: "Install"; consent: accept
  OverlayRect secondary;  // consent: decline
  float scale = 1;
};

OverlayLayout LayoutFor(const AdScreen& screen, int width, int height);

// Appends the current screen (if any) on top of the frame's UI.
void AppendAdOverlay(const TestAdService& ads, lp::render::FrameDraw& frame, int width, int height);

// A tap released at `p`: handled by the screen on top when one is up (true), so the game
// never sees it.
bool PressAdOverlay(TestAdService& ads, glm::vec2 p, int width, int height);

}  // namespace lipchain
