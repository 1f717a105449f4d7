/*
 * Draws the ad or consent screen at the front of the service's queue and turns a released tap into
 * a call on that service. AppendAdOverlay and PressAdOverlay each take a copy of the current
 * screen and pass it through LayoutFor, so what is drawn and what can be tapped come from the same
 * rectangles. Nothing is kept here between calls: time, queue and consent belong to TestAdService.
 * Drawing appends to the frame's UI list from back to front, so the order of the calls inside a
 * draw function matters.
 */
#include "app/ads/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lipchain {

namespace {

using lp::render::UiImage;
using lp::render::UiText;

// Reference-canvas rectangle (1080x1920, origin bottom-left) to screen pixels, centred.
OverlayRect Ref(const OverlayLayout& l, float x, float y, float w, float h) {
  // The slack left by the uniform scale is split evenly on both sides. In a 1200x1920 window the
  // scale is 1 and offsetX is (1200 - 1080) / 2 = 60, so reference x 90 lands on pixel 150.
  const float offsetX = (l.full.width - 1080 * l.scale) / 2;
  const float offsetY = (l.full.height - 1920 * l.scale) / 2;
  return {offsetX + x * l.scale, offsetY + y * l.scale, w * l.scale, h * l.scale};
}

// A zero width marks a part the screen does not show, so callers can pass any layout rectangle
// unchecked.
void Box(lp::render::FrameDraw& f, const OverlayRect& r, lp::Color c, const char* sprite = "") {
  if (r.width <= 0) return;
  UiImage image;
  image.x = r.x, image.y = r.y, image.width = r.width, image.height = r.height;
  image.color = c;
  image.sprite = sprite;
  f.ui.push_back(image);
}

// A rounded rectangle of any size: two crossing plain rectangles and a disc in each corner
// (a stretched rounded sprite would round a big panel into an oval).
void RoundedBox(lp::render::FrameDraw& f, const OverlayRect& r, lp::Color c, float radius) {
  if (r.width <= 0) return;
  // The diameter is capped by the shorter side, so the discs never stick out. A 900x1060 panel
  // with radius 60 gets a middle strip 780 wide and side strips 60 wide and 940 high; a button 150
  // high with radius 75 gets side strips of height 0 and fully round ends. The discs overlap the
  // strips, so the colour has to be opaque or the overlaps would show.
  const float d = std::min({radius * 2, r.width, r.height});
  const float rad = d / 2;
  Box(f, {r.x + rad, r.y, r.width - d, r.height}, c);
  Box(f, {r.x, r.y + rad, rad, r.height - d}, c);
  Box(f, {r.x + r.width - rad, r.y + rad, rad, r.height - d}, c);
  for (const float x : {r.x, r.x + r.width - d})
    for (const float y : {r.y, r.y + r.height - d}) Box(f, {x, y, d, d}, c, "UI/circle");
}

// The font size is in screen pixels, unlike the reference units given to Ref, so callers multiply
// it by the layout's scale themselves.
void Label(lp::render::FrameDraw& f, const OverlayRect& r, const std::string& text, float size,
           lp::Color c, bool bold = true, UiText::Align align = UiText::Align::Center) {
  if (r.width <= 0) return;
  UiText t;
  t.x = r.x, t.y = r.y, t.width = r.width, t.height = r.height;
  t.text = text;
  t.fontSize = size;
  t.color = c;
  t.bold = bold;
  t.align = align;
  f.ui.push_back(t);
}

constexpr lp::Color kWhite{1, 1, 1, 1};
constexpr lp::Color kInk{0.16f, 0.14f, 0.22f, 1};
constexpr lp::Color kGreen{0.2f, 0.75f, 0.42f, 1};
constexpr lp::Color kGrey{0.62f, 0.64f, 0.7f, 1};
constexpr lp::Color kPink{1.0f, 0.31f, 0.55f, 1};

void DrawAd(const AdScreen& s, const OverlayLayout& l, lp::render::FrameDraw& f) {
  const float k = l.scale;
  const bool rewarded = s.kind == AdScreen::Kind::RewardedAd;
  Box(f, l.full, {0.1f, 0.06f, 0.22f, 0.94f});
  Label(f, Ref(l, 40, 1780, 400, 90), "TEST AD", 44 * k, {1, 1, 1, 0.7f}, true,
        UiText::Align::Left);
  // The advertised "product": the card, its icon and its pitch.
  RoundedBox(f, l.panel, kWhite, 60 * k);
  Box(f, Ref(l, 390, 1180, 300, 300), kPink, "UI/circle");
  Label(f, Ref(l, 390, 1180, 300, 300), "ad", 120 * k, kWhite);
  Label(f, Ref(l, 140, 1010, 800, 120), "Lip Party Deluxe", 84 * k, kInk);
  Label(f, Ref(l, 140, 820, 800, 180),
        rewarded ? "Rewarded video: watch to the end\nfor your reward" : "Interstitial ad", 46 * k,
        {0.35f, 0.33f, 0.42f, 1}, false);
  RoundedBox(f, l.primary, kGreen, 75 * k);
  Label(f, l.primary, "Install", 60 * k, kWhite);
  Label(f, Ref(l, 140, 420, 800, 80), "(tap the ad to click it)", 38 * k, {1, 1, 1, 0.55f}, false);
  // Progress through the video along the bottom edge.
  const OverlayRect track = Ref(l, 0, 0, 1080, 18);
  Box(f, track, {1, 1, 1, 0.2f});
  OverlayRect done = track;
  // Capped at the full track because elapsed keeps growing while a finished ad waits to be closed;
  // a duration of 0 counts as finished. At 6 of 30 seconds the bar is a fifth of the track.
  done.width = track.width * std::min(1.0f, s.duration > 0 ? s.elapsed / s.duration : 1.0f);
  Box(f, done, {1.0f, 0.8f, 0.2f, 1});
  if (s.Watched()) {
    Box(f, l.close, {0, 0, 0, 0.55f}, "UI/circle");
    Label(f, l.close, "X", 60 * k, kWhite);
  } else {
    Box(f, l.countdown, {0, 0, 0, 0.4f}, "UI/circle");
    // Rounded up, so 0.3 seconds left still reads 1 and not 0 while the ad cannot be closed yet.
    const int left = static_cast<int>(std::ceil(s.SecondsLeft()));
    Label(f, l.countdown, std::to_string(left), 56 * k, kWhite);
    if (rewarded) {
      Label(f, Ref(l, 560, 1780, 350, 90), "reward in", 40 * k, {1, 1, 1, 0.8f}, false,
            UiText::Align::Right);
      Label(f, l.skip, "Skip (no reward)", 40 * k, {1, 1, 1, 0.8f}, false, UiText::Align::Left);
    }
  }
}

// Serves both consent screens. They differ only in wording and share the two button rectangles, so
// PressAdOverlay need not tell them apart.
void DrawConsent(const AdScreen& s, const OverlayLayout& l, lp::render::FrameDraw& f) {
  const float k = l.scale;
  const bool dialog = s.kind == AdScreen::Kind::ConsentDialog;
  Box(f, l.full, {0, 0, 0, 0.6f});
  RoundedBox(f, l.panel, kWhite, 60 * k);
  Label(f, Ref(l, 120, 1290, 840, 130), dialog ? "Your privacy" : "Personalised ads (EU)", 76 * k,
        kInk);
  Label(f, Ref(l, 130, 900, 820, 360),
        dialog ? "We and our ad partners use data\nfrom this device to show ads.\n"
                 "Personalised ads fit your\ninterests better."
               : "EU data rules ask for your\npermission before your data is\n"
                 "used for personalised ads.\nYou can change this later.",
        46 * k, {0.3f, 0.3f, 0.38f, 1}, false);
  RoundedBox(f, l.primary, kGreen, 75 * k);
  Label(f, l.primary, dialog ? "Accept" : "Agree", 58 * k, kWhite);
  RoundedBox(f, l.secondary, kGrey, 75 * k);
  Label(f, l.secondary, dialog ? "Decline" : "Disagree", 58 * k, kWhite);
  Label(f, Ref(l, 120, 560, 840, 70), "lipchain test ads", 34 * k, {0.55f, 0.55f, 0.6f, 1}, false);
}

}  // namespace

OverlayLayout LayoutFor(const AdScreen& screen, int width, int height) {
  OverlayLayout l;
  l.full = {0, 0, static_cast<float>(width), static_cast<float>(height)};
  // The smaller ratio makes the whole reference canvas fit. The scale and the full rectangle must
  // be set before the first Ref call, which reads both.
  l.scale = std::min(static_cast<float>(width) / 1080.0f, static_cast<float>(height) / 1920.0f);
  if (screen.IsAd()) {
    l.panel = Ref(l, 90, 520, 900, 1060);
    l.primary = Ref(l, 240, 600, 600, 150);
    // Close button and countdown share this corner, and only one of them gets it; the other stays
    // empty and is not drawn.
    const OverlayRect corner = Ref(l, 930, 1770, 110, 110);
    (screen.Watched() ? l.close : l.countdown) = corner;
    if (screen.kind == AdScreen::Kind::RewardedAd && !screen.Watched())
      l.skip = Ref(l, 40, 1680, 420, 80);
  } else {
    l.panel = Ref(l, 90, 540, 900, 930);
    l.primary = Ref(l, 140, 700, 380, 150);
    l.secondary = Ref(l, 560, 700, 380, 150);
  }
  return l;
}

void AppendAdOverlay(const TestAdService& ads, lp::render::FrameDraw& frame, int width,
                     int height) {
  const std::optional<AdScreen> screen = ads.CurrentScreen();
  if (!screen) return;
  const OverlayLayout layout = LayoutFor(*screen, width, height);
  if (screen->IsAd())
    DrawAd(*screen, layout, frame);
  else
    DrawConsent(*screen, layout, frame);
}

// Returns true even when the tap hits no button, so the game does not get it as well. The screen
// may change after this copy is taken, which is why the service's methods check the front screen
// again themselves.
bool PressAdOverlay(TestAdService& ads, glm::vec2 p, int width, int height) {
  const std::optional<AdScreen> screen = ads.CurrentScreen();
  if (!screen) return false;
  const OverlayLayout l = LayoutFor(*screen, width, height);
  if (screen->IsAd()) {
    if (l.close.Contains(p))
      ads.Close();
    else if (l.skip.Contains(p))
      ads.Skip();
    else if (!l.countdown.Contains(p))
      ads.ClickAd();  // anywhere on the ad but its controls
  } else {
    // The buttons are 40 reference units apart, so one tap gives at most one answer. A tap beside
    // them does nothing and the screen stays up.
    if (l.primary.Contains(p)) ads.Answer(true);
    if (l.secondary.Contains(p)) ads.Answer(false);
  }
  return true;
}

}  // namespace lipchain
