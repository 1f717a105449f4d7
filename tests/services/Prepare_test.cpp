// Prepare: the packed login times, written once and at every start, and the launch that always
// ends in the play scene.
#include "services/Prepare.h"

#include <gtest/gtest.h>

#include "core/G.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "support/engine_fixture.h"

namespace {

using Clock = std::chrono::system_clock;

// 2026-01-01 00:00:00 UTC.
const Clock::time_point kNewYear = Clock::from_time_t(1767225600);

// Puts a settable clock under Prepare, so a test moves time by changing `now` instead of waiting.
class PrepareTest : public lp::test::EngineFixture {
 protected:
  PrepareTest() {
    // The lambda holds `this`, so this clock must be replaced before the fixture goes; the
    // destructor does that with one that reads the system time.
    Prepare::clock = [this] { return now; };
  }
  ~PrepareTest() override {
    Prepare::clock = [] { return Clock::now(); };
  }
  Clock::time_point now = kNewYear;
};

// Setting bit 63 takes 2^63 off the signed value: 639028224000000000 - 9223372036854775808 =
// -8584343812854775808.
TEST_F(PrepareTest, ALocalTimeIsPackedAsUtcTicksWithTheLocalKindBits) {
  // 639028224000000000 ticks of 100 ns from 0001-01-01 to 2026-01-01, with bit 63 set.
  EXPECT_EQ(Prepare::PackLocalTime(kNewYear), -8584343812854775808LL);
  // One microsecond is ten ticks of 100 ns.
  EXPECT_EQ(Prepare::PackLocalTime(kNewYear + std::chrono::microseconds(1)),
            -8584343812854775808LL + 10);
}

TEST_F(PrepareTest, TheFirstLoginIsKeptAndTheLoginTimeIsRenewedAtEveryStart) {
  Prepare::FirstLoginMark(now);
  Prepare::LoginMark(now);
  const std::string first = prefs().GetString(G::FIRST_LOGIN_TIME).value_or("");
  EXPECT_EQ(first, "-8584343812854775808");
  EXPECT_EQ(prefs().GetString(G::LOGIN_TIME).value_or(""), first);  // a first start: the same
  now += std::chrono::hours(26);
  // Without an argument the marks take their time from Prepare::clock, here 26 hours after the
  // first start.
  Prepare::FirstLoginMark();
  Prepare::LoginMark();
  EXPECT_EQ(prefs().GetString(G::FIRST_LOGIN_TIME).value_or(""), first);
  EXPECT_EQ(prefs().GetString(G::LOGIN_TIME).value_or(""),
            std::to_string(Prepare::PackLocalTime(now)));
  // One line against two: the second FirstLoginMark found its key and wrote nothing.
  EXPECT_EQ(log().Count("Saving first login time:"), 1u);
  EXPECT_EQ(log().Count("Saving login time:"), 2u);
}

TEST_F(PrepareTest, TheLaunchEndsInThePlaySceneWithNoServiceAnswering) {
  // With both services null no answer can arrive, so a launch that waited for one would stay in
  // LaunchScene.
  lp::Ads::SetService(nullptr);
  lp::Analytics::SetService(nullptr);
  WriteAsset("scenes/LaunchScene.json",
             R"({"objects": [{"name": "Prepare", "components": [{"type": "Prepare"}]}]})");
  WriteAsset("scenes/PlayScene.json", R"({"objects": [{"name": "Marker"}]})");
  ASSERT_TRUE(engine().LoadSceneNow("LaunchScene"));
  Step(2);
  EXPECT_EQ(engine().ActiveSceneName(), "PlayScene");
  EXPECT_NE(engine().Find("Marker"), nullptr);
  // The launch object must not survive the change of scene.
  EXPECT_EQ(engine().Find("Prepare"), nullptr);
  EXPECT_TRUE(prefs().HasKey(G::FIRST_LOGIN_TIME));
  EXPECT_TRUE(prefs().HasKey(G::LOGIN_TIME));
}

}  // namespace
