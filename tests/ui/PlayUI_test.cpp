// The HUD of the play scene: the start button starts the run, labels show money and level,
// and the joystick follows the finger during the run.
#include <gtest/gtest.h>

#include "core/G.h"
#include "game/GameManager.h"
#include "platform/resources.h"
#include "support/engine_fixture.h"
#include "ui/PlayUI.h"
#include "vocab/Scenes.h"

namespace {

class PlayUITest : public lp::test::EngineFixture {
 protected:
  PlayUITest() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    prefs().SetInt(G::LEVEL, 3);
    EXPECT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
    manager = GameManager::instance.Get();
    ui = manager ? manager->playUI.Get() : nullptr;
  }
  glm::vec2 ScreenCentreOf(lp::Component& widget) {
    return glm::vec2(widget.GetTransform().Position());
  }
  void Tap(glm::vec2 at) {
    engine().Input().MouseMove(at);
    engine().Input().MouseButton(0, true);
    Step();
    engine().Input().MouseButton(0, false);
    Step();
  }

  GameManager* manager = nullptr;
  PlayUI* ui = nullptr;
};

TEST_F(PlayUITest, LabelsShowTheLevelAndTheMoney) {
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->levelText->text, "Level 3");
  EXPECT_EQ(ui->coinText->text, G::FormatNum(G::dc.GetMoney()));
  manager->AddMoney(1500);
  EXPECT_EQ(ui->coinText->text, G::FormatNum(G::dc.GetMoney()));
}

TEST_F(PlayUITest, TappingStartBeginsTheRunAndSwapsTheHud) {
  ASSERT_NE(ui, nullptr);
  lp::Button* start = ui->startButton.Get();
  ASSERT_NE(start, nullptr);
  Tap(ScreenCentreOf(*start));
  EXPECT_EQ(manager->gp, GamePhase::Play);
  EXPECT_FALSE(start->Owner().ActiveInHierarchy());
  EXPECT_FALSE(ui->tipText->Owner().ActiveInHierarchy());
  EXPECT_FALSE(ui->levelText->Owner().ActiveInHierarchy());
  EXPECT_TRUE(ui->progress->ActiveInHierarchy());
}

TEST_F(PlayUITest, TapBesideTheButtonDoesNotStart) {
  ASSERT_NE(ui, nullptr);
  Tap(ScreenCentreOf(*ui->startButton) + glm::vec2(0, 400));
  EXPECT_EQ(manager->gp, GamePhase::Prepare);
}

TEST_F(PlayUITest, JoystickFollowsTheFingerDuringTheRunAndHidesAtRelease) {
  ASSERT_NE(ui, nullptr);
  manager->GameStart();
  RockerPanel* rocker = ui->rockerPanel.Get();
  ASSERT_NE(rocker, nullptr);
  engine().Input().FingerDown(0, {500, 900});
  Step();
  EXPECT_TRUE(rocker->panel->ActiveSelf());
  EXPECT_NEAR(rocker->rockerBg->GetTransform().Position().x, 500, 1e-3);
  engine().Input().FingerMove(0, {530, 900});
  Step();
  EXPECT_NEAR(rocker->rocker->GetTransform().Position().x, 530, 1e-3);
  engine().Input().FingerUp(0, {530, 900});
  Step();
  EXPECT_FALSE(rocker->panel->ActiveSelf());
  EXPECT_GT(ui->progressui->fillAmount, 0.0f) << "the run drives the progress bar";
}

}  // namespace
