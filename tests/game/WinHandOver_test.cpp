// The win hand-over every finale ends with, in the play scene as a level sets it up: the first
// four levels show what they unlock on the way to the win panel, later levels open the win panel
// directly.
#include <gtest/gtest.h>

#include <string>

#include "core/G.h"
#include "core/GameFlow.h"
#include "game/GameManager.h"
#include "platform/resources.h"
#include "platform/ui_widgets.h"
#include "support/engine_fixture.h"
#include "ui/PlayUI.h"
#include "ui/UNlockUI.h"
#include "vocab/Scenes.h"

namespace {

class WinHandOverTest : public lp::test::EngineFixture {
 protected:
  WinHandOverTest() { lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR); }
};

TEST_F(WinHandOverTest, LevelsBelowFiveUnlockOnTheWayLaterOnesGoStraightToTheWinPanel) {
  const struct {
    int level;
    bool unlocks;
  } cases[] = {{1, true}, {4, true}, {5, false}, {6, false}, {11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    RestartEngine();
    prefs().SetInt(G::LEVEL, c.level);
    ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
    GameFlow* flow = GameFlow::Live();
    ASSERT_NE(flow, nullptr);
    PlayUI* ui = GameFlow::Part(&PlayState::playUI);
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->unlockui.Get(), nullptr);
    UNlockUI* unlock = ui->unlockui->GetComponent<UNlockUI>();
    ASSERT_TRUE(unlock && unlock->text);
    unlock->text->text = "";
    flow->WinHandOver("120");
    EXPECT_EQ(unlock->text->text, c.unlocks ? "120" : "") << "the unlock step's reward";
    EXPECT_TRUE(ui->winUI->ActiveSelf()) << "the win panel opens either way";
    EXPECT_EQ(ui->WinText->text, "120");
  }
}

}  // namespace
