// The haptics switch: every haptic and vibration a run plays (a lip joining, good and bad water,
// gates, hazards, the finish, the result panels) follows the stored setting, and a first start
// with nothing stored plays them.
#include "services/GameHaptics.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "app/bot.h"
#include "chain/FinaleReport.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/haptics.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "support/engine_fixture.h"
#include "vocab/Scenes.h"

namespace {

class GameHapticsTest : public lp::test::EngineFixture {
 protected:
  GameHapticsTest() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    lp::Haptics::SetBackend(&haptics);
  }
  ~GameHapticsTest() override { lp::Haptics::SetBackend(nullptr); }

  // Level 1 played by the bot from the start screen until its finale has handed over.
  void PlayLevelOne(lipchain::Bot::Style style, std::optional<int> haptic) {
    RestartEngine(lp::test::HeadlessWindow());
    FinaleReport::Reset();
    lp::Random::InitState(1);
    prefs().SetInt(G::LEVEL, 1);
    prefs().DeleteKey(G::HAPTICS);
    if (haptic) prefs().SetInt(G::HAPTICS, *haptic);
    ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
    GameManager* gm = GameManager::instance.Get();
    ASSERT_NE(gm, nullptr);
    gm->GameStart();
    lipchain::Bot bot(style);
    for (int frame = 0; frame < 60 * 120 && !FinaleReport::Current().handedOver; ++frame) {
      bot.Steer(engine());
      Step();
    }
    ASSERT_TRUE(FinaleReport::Current().handedOver);
  }

  lp::RecordingHaptics haptics;
};

TEST_F(GameHapticsTest, EveryHapticOfARunFollowsTheSwitch) {
  const struct {
    const char* what;
    std::optional<int> stored;  // nothing: a first start
    bool on;
  } cases[] = {{"nothing stored", std::nullopt, true}, {"on", 1, true}, {"off", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<lp::HapticEvent> played;
    for (auto style : {lipchain::Bot::Style::Good, lipchain::Bot::Style::Careless}) {
      haptics.events.clear();
      PlayLevelOne(style, c.stored);
      played.insert(haptics.events.begin(), haptics.events.end());
    }
    EXPECT_EQ(GameHaptics::On(), c.on);
    if (c.on) {
      // A won and a lost level between them play every kind the game has.
      EXPECT_EQ(played, (std::set<lp::HapticEvent>{
                            lp::HapticEvent::Success, lp::HapticEvent::Warning,
                            lp::HapticEvent::Failure, lp::HapticEvent::LightImpact,
                            lp::HapticEvent::Vibrate, lp::HapticEvent::DeviceVibrate}));
    } else {
      EXPECT_TRUE(played.empty()) << played.size() << " kinds played with haptics off";
    }
  }
}

}  // namespace
