// The window's presses around an ad screen: only a press that went down on the ad may click it,
// a press that began on the game ends for the game without touching the ad, and a press that
// began on the ad is never the game's.
#include "app/ads/ad_input.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/ads/ad_overlay.h"
#include "app/ads/test_ad_service.h"
#include "platform/input.h"
#include "support/engine_fixture.h"

namespace lipchain {
namespace {

class AdInputTest : public lp::test::EngineFixture {
 protected:
  AdInputTest() : ads(Config()), pointers(engine(), &ads) {
    lp::InterstitialAdHandlers handlers;
    handlers.clicked = [this](const std::string&) {
      std::lock_guard<std::mutex> hold(lock);
      ++clicks;
    };
    ads.SetInterstitialHandlers(std::move(handlers));
    ads.Initialize("a4f7c2e91b03d6", "key");
    ads.LoadInterstitial("i1", {});
    Tick(1);
  }
  static TestAdConfig Config() {
    TestAdConfig c;
    c.ownThread = false;  // events on the frame thread, inside Tick
    c.latencySeconds = 0.1f;
    c.interstitialSeconds = 1;
    return c;
  }
  void Tick(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / lp::test::kFrame + 0.5f); ++i) {
      ads.Tick(lp::test::kFrame);
      Step();
    }
  }
  void ShowAd() {
    ads.ShowInterstitial("i1");
    Tick(0.1f);
    ASSERT_TRUE(ads.CoversGame());
  }
  // The middle of the ad's card: a click there counts for the ad.
  glm::vec2 OnTheAd() const {
    const lp::EngineConfig& size = const_cast<AdInputTest*>(this)->engine().Config();
    const OverlayLayout l = LayoutFor(*ads.CurrentScreen(), size.screenWidth, size.screenHeight);
    return {l.panel.x + l.panel.width / 2, l.panel.y + l.panel.height / 2};
  }
  int Clicks() {
    std::lock_guard<std::mutex> hold(lock);
    return clicks;
  }
  bool GameFingerHeld(int finger) {
    for (const lp::Touch& t : engine().Input().Touches())
      if (t.fingerId == finger && t.phase != lp::TouchPhase::Ended &&
          t.phase != lp::TouchPhase::Canceled)
        return true;
    return false;
  }

  TestAdService ads;
  AdInputRouter pointers;
  std::mutex lock;
  int clicks = 0;
};

TEST_F(AdInputTest, APressHeldFromBeforeTheAdNeverClicksIt) {
  const struct {
    const char* what;
    int finger;  // -1: the mouse
  } cases[] = {{"a steering finger", 0}, {"the mouse", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pointers.Down(c.finger, {540, 600});
    Step();
    ShowAd();
    pointers.Move(c.finger, OnTheAd());
    pointers.Up(c.finger, OnTheAd());
    Tick(0.1f);
    EXPECT_EQ(Clicks(), 0) << "a lift of a press that began before the ad";
    EXPECT_FALSE(GameFingerHeld(c.finger)) << "the press still ended for the game";
    // The ad itself still takes a press that goes down on it.
    pointers.Down(c.finger, OnTheAd());
    pointers.Up(c.finger, OnTheAd());
    Tick(0.1f);
    EXPECT_EQ(Clicks(), 1);
    Tick(1.0f);
    ads.Close();
    Tick(0.1f);
    ASSERT_FALSE(ads.CoversGame());
    ads.LoadInterstitial("i1", {});
    Tick(0.3f);
    std::lock_guard<std::mutex> hold(lock);
    clicks = 0;
  }
}

TEST_F(AdInputTest, APressThatBeganOnTheAdIsNeverTheGames) {
  ShowAd();
  pointers.Down(3, OnTheAd());
  Tick(1.0f);
  ads.Close();  // the countdown is over; the ad closes under the finger
  Tick(0.1f);
  ASSERT_FALSE(ads.CoversGame());
  pointers.Move(3, {100, 100});
  Step();
  EXPECT_FALSE(GameFingerHeld(3));
  pointers.Up(3, {100, 100});
  Step();
  EXPECT_TRUE(engine().Input().Touches().empty()) << "the game saw a press it never had";
  // The next press is the game's again.
  pointers.Down(3, {200, 200});
  Step();
  EXPECT_TRUE(GameFingerHeld(3));
}

}  // namespace
}  // namespace lipchain
