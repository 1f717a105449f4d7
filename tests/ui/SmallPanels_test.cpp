// The debug panel steps the stored level and replays it; the unlock panel shows the level's lip.
#include <gtest/gtest.h>

#include "core/G.h"
#include "game/GameManager.h"
#include "platform/resources.h"
#include "support/engine_fixture.h"
#include "ui/DebugUI.h"
#include "ui/PlayUI.h"
#include "ui/UNlockUI.h"
#include "vocab/Scenes.h"

namespace {

// Loads the play scene at a chosen stored level, opens the debug panel and keeps pointers to the
// play UI and that panel. The tests call button handlers directly and read results from the store,
// G::LevelNum, the panel text and the sprites. The level has to be stored before the scene loads,
// and the pointers belong to that load, so the test that replays a level reads
// GameManager::instance again.
class SmallPanelsTest : public lp::test::EngineFixture {
 protected:
  void LoadLevel(int32_t level) {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    prefs().SetInt(G::LEVEL, level);
    ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
    ui = GameManager::instance->playUI.Get();
    ASSERT_NE(ui, nullptr);
    ui->debugUITrue(true);
    Step();
    debug = ui->debugUI->GetComponent<DebugUI>();
    ASSERT_NE(debug, nullptr);
  }
  PlayUI* ui = nullptr;
  DebugUI* debug = nullptr;
};

TEST_F(SmallPanelsTest, StepsDownStopAtLevelOneWithoutStoring) {
  LoadLevel(2);
  EXPECT_EQ(debug->Selecttext->text, "LEVEL : 2");
  debug->PrelevelBtn();
  EXPECT_EQ(prefs().GetInt(G::LEVEL), 1);
  // Removing the key makes any write by the next step visible, while the level in memory stays 1.
  prefs().DeleteKey(G::LEVEL);
  debug->PrelevelBtn();
  EXPECT_FALSE(prefs().HasKey(G::LEVEL)) << "a step down at level 1 stores nothing";
  EXPECT_EQ(G::LevelNum, 1);
  EXPECT_EQ(debug->Selecttext->text, "LEVEL : 1");
}

TEST_F(SmallPanelsTest, NextThenOkPlaysTheNextLevel) {
  LoadLevel(5);
  debug->NextlevelBtn();
  EXPECT_EQ(prefs().GetInt(G::LEVEL), 6);
  EXPECT_EQ(debug->Selecttext->text, "LEVEL : 6");
  debug->OKbtn();
  Step(2);
  EXPECT_EQ(GameManager::instance->curLevel, 6);
}

TEST_F(SmallPanelsTest, UnlockPictureFollowsTheLevelAndAMissingOneKeepsThePanelWorking) {
  LoadLevel(2);
  UNlockUI* unlock = ui->unlockui->GetComponent<UNlockUI>();
  ASSERT_NE(unlock, nullptr);
  G::LevelNum = 4;
  unlock->initimg();
  EXPECT_EQ(unlock->lipimg->sprite, "UI/Lip4");
  EXPECT_EQ(unlock->lipimgbg->sprite, "UI/Lip4");
  // Level 40 has no picture, so the one set for level 4 stays.
  G::LevelNum = 40;
  unlock->initimg();
  EXPECT_EQ(unlock->lipimg->sprite, "UI/Lip4");
  EXPECT_TRUE(log().Contains("unlock panel: no sprite 'UI/Lip40'"));
  // The reward is taken from the shown text: "120" becomes 120.
  unlock->text->text = "120";
  unlock->win();
  EXPECT_TRUE(ui->winUI->ActiveSelf());
  EXPECT_EQ(ui->m_iReward, 120);
}

}  // namespace
