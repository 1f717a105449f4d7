// The flow controller: level to track mapping, stored level, phases, next level and reload.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "chain/BOXhead.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "core/Messages.h"
#include "core/Toast.h"
#include "core/ToastManager.h"
#include "game/GameManager.h"
#include "platform/haptics.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/ui_rect.h"
#include "runner/GameSceneManager.h"
#include "runner/Player.h"
#include "support/engine_fixture.h"
#include "support/refusing_prefs.h"
#include "ui/PlayUI.h"
#include "vocab/Scenes.h"

namespace {

// The table pins the wrap at both ends of a round. The expected path is (level - 1) % 6 + 1, so
// level 6 gives 5 % 6 + 1 = 6 and level 7 gives 6 % 6 + 1 = 1. A bare level % 6 would give 0 for
// levels 6, 12 and 18. Level 100 gives 99 % 6 + 1 = 4.
TEST(GameManagerPaths, LevelsMapToSixRepeatingTracks) {
  const struct {
    int level, path;
  } cases[] = {{1, 1}, {2, 2}, {5, 5}, {6, 6}, {7, 1}, {8, 2}, {12, 6}, {13, 1}, {18, 6}, {100, 4}};
  for (const auto& c : cases) EXPECT_EQ(GameManager::PathNumberFor(c.level), c.path) << c.level;
}

// Tests that need a certain level write G::LEVEL into prefs() before they call LoadPlayScene,
// because the controller takes its level while the scene loads and starts. Setting it afterwards
// would leave curLevel and the track as they were.
class GameManagerTest : public lp::test::EngineFixture {
 protected:
  GameManagerTest() { lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR); }

  // The scene's controller, or null (each caller asserts it, so a failed load stops the test).
  GameManager* LoadPlayScene() {
    // A fatal gtest assertion can't be used in a function that returns a value, so a failed load
    // is recorded here and the caller's own ASSERT_NE on the pointer ends the test.
    EXPECT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();  // the scene starts
    return GameManager::instance.Get();
  }
};

// Nothing is stored under G::LEVEL here, so this covers a first launch: the default must reach the
// controller, the global level number and the track name alike.
TEST_F(GameManagerTest, MissingStoredLevelStartsLevelOne) {
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  EXPECT_EQ(manager.curLevel, 1);
  EXPECT_EQ(G::LevelNum, 1);
  EXPECT_EQ(manager.TrackName(), "level/path1");
  EXPECT_EQ(manager.gp, GamePhase::Prepare);
}

TEST_F(GameManagerTest, StoredValueThatIsNoLevelNumberPlaysLevelOne) {
  // Level 0 or below would name a track that does not exist: a level with no road to finish.
  const struct {
    const char* name;
    std::function<void(lp::MemoryPrefs&)> store;
  } cases[] = {
      {"zero", [](lp::MemoryPrefs& p) { p.SetInt(G::LEVEL, 0); }},
      {"negative", [](lp::MemoryPrefs& p) { p.SetInt(G::LEVEL, -7); }},
      {"text", [](lp::MemoryPrefs& p) { p.SetString(G::LEVEL, "7"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.store(prefs());
    // Cleared after the previous case's reload and before this load, so the count of exactly one
    // error below belongs to this stored value alone.
    log().Clear();
    GameManager* managerLoaded = LoadPlayScene();
    ASSERT_NE(managerLoaded, nullptr);
    GameManager& manager = *managerLoaded;
    EXPECT_EQ(manager.curLevel, 1);
    EXPECT_EQ(G::LevelNum, 1);
    EXPECT_EQ(manager.TrackName(), "level/path1");
    ASSERT_NE(manager.gameSceneManager.Get(), nullptr);
    EXPECT_FALSE(manager.gameSceneManager->trackPaths.empty());
    EXPECT_EQ(log().Errors().size(), 1u);
    EXPECT_TRUE(log().Contains("'Level'"));
    manager.NextLevel();
    // The next level counts on from the level really played, 1 + 1 = 2, and not from the stored
    // value, which for the negative case would give -6.
    EXPECT_EQ(prefs().GetInt(G::LEVEL), 2);
    // Lets the reload requested by NextLevel run here, while 2 is stored, so that it is over
    // before the next case writes its own value and clears the log.
    Step(2);
  }
}

// Two steps give the expected number: the level is first mapped to its path, then capped. Level 12
// maps to path 6 and is cut to 5; level 16 maps to (16 - 1) % 6 + 1 = 4 and stays 4. Capping the
// raw level first would wrongly give 5 for level 16.
TEST_F(GameManagerTest, BoxLevelIsThePathNumberCappedAtFive) {
  const struct {
    int level, boxLevel;
  } cases[] = {{2, 2}, {5, 5}, {6, 5}, {11, 5}, {12, 5}, {16, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    prefs().SetInt(G::LEVEL, c.level);
    ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
    // The track's finish box, found by name when the scene starts.
    ASSERT_TRUE(GameManager::instance);
    BOXhead* box = GameManager::instance->boxhand.Get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Owner().Name(), "Box");
    EXPECT_EQ(box->level, c.boxLevel);
    EXPECT_EQ(box->jishu, 6);
  }
}

TEST_F(GameManagerTest, SecondControllerInTheSceneRemovesItself) {
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  lp::SceneObject* extra = engine().CreateObject("ExtraManager");
  extra->AddComponent<GameManager>();
  // The raw pointer dangles once the object is destroyed, so the check after the step goes through
  // this weak handle, which then reads as empty.
  lp::Weak<lp::SceneObject> extraHandle(extra);
  Step();
  EXPECT_FALSE(extraHandle);
  EXPECT_EQ(GameManager::instance.Get(), &manager);
  EXPECT_EQ(manager.gameSceneManager->trackPaths.size(), 1u) << "no second track was loaded";
}

TEST_F(GameManagerTest, FinishEndsTheRunStopsPollingInputAndHidesTheJoystick) {
  lp::RecordingHaptics haptics;
  lp::Haptics::SetBackend(&haptics);
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  PlayUI* ui = manager.playUI.Get();
  ASSERT_TRUE(ui && ui->rockerPanel && ui->rockerPanel->panel && manager.player && manager.sign);
  RockerPanel& rocker = *ui->rockerPanel;
  manager.GameStart();
  engine().Input().FingerDown(0, {500, 900});
  Step(10);
  // The joystick has to be showing at this point, otherwise the closing check that the finish
  // hides it would pass without proving anything.
  ASSERT_TRUE(rocker.panel->ActiveSelf());
  manager.sign->heartnum = 17;
  ASSERT_TRUE(manager.model && manager.model->Count() > 0);
  // Pushes the members 1.5 units sideways, so that finding them at x = 0 ten frames after the
  // finish shows a real slide and not a chain that was in the middle all along.
  for (const auto& member : manager.model->liplist)
    member->GetTransform().SetPosition(member->GetTransform().Position() + glm::vec3(1.5f, 0, 0));

  manager.GameEnd(nullptr);
  EXPECT_EQ(manager.gp, GamePhase::GameOver);
  // Comparing the whole list also rules out a second pulse at the finish and any haptic event
  // earlier in the run, since recording began before the scene was loaded.
  EXPECT_EQ(haptics.events, std::vector<lp::HapticEvent>{lp::HapticEvent::Success});
  EXPECT_EQ(manager.sign->toendnumber, 17) << "the heart total is frozen for the finale";

  // Both positions are taken after GameEnd and before the finger moves again, so any difference
  // later on could only come from input or running that went on past the finish.
  const glm::vec3 runnerAt = manager.player->GetTransform().Position();
  const glm::vec3 knobAt = rocker.rocker->GetTransform().Position();
  engine().Input().FingerMove(0, {560, 900});
  Step(5);
  engine().Input().FingerUp(0, {560, 900});
  Step(5);
  lp::Haptics::SetBackend(nullptr);
  EXPECT_EQ(manager.player->GetTransform().Position(), runnerAt) << "the runner stops";
  for (const auto& member : manager.model->liplist)
    EXPECT_NEAR(member->GetTransform().Position().x, 0, 1e-4) << "the chain slides to the middle";
  EXPECT_EQ(rocker.rocker->GetTransform().Position(), knobAt) << "the knob no longer follows";
  // Input is no longer read, so the finish itself puts the joystick away.
  EXPECT_FALSE(rocker.panel->ActiveSelf()) << "the joystick stays on screen after the finish";
}

TEST_F(GameManagerTest, StoredLevelPicksItsTrackAndKeepsCounting) {
  prefs().SetInt(G::LEVEL, 13);
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  EXPECT_EQ(manager.curLevel, 13);
  // The level keeps its full number while the ruler takes the wrapped one: (13 - 1) % 6 + 1 = 1.
  EXPECT_EQ(manager.rulerID, 1);
  EXPECT_EQ(G::LevelNum, 13);
  const GameSceneManager* tracks = manager.gameSceneManager.Get();
  ASSERT_NE(tracks, nullptr);
  ASSERT_FALSE(tracks->trackPaths.empty());
  EXPECT_GT(tracks->pathTotalLength, 50.0f);
}

TEST_F(GameManagerTest, StartButtonEntersPlay) {
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  manager.GameStart();
  EXPECT_EQ(manager.gp, GamePhase::Play);
}

TEST_F(GameManagerTest, NextLevelStoresTheNextNumberAndReloadsTheScene) {
  prefs().SetInt(G::LEVEL, 12);
  GameManager* firstLoaded = LoadPlayScene();
  ASSERT_NE(firstLoaded, nullptr);
  GameManager& first = *firstLoaded;
  // The reload destroys the controller, so the reference must not be touched after the next step;
  // the weak handle is what can still be asked whether it is gone.
  lp::Weak<GameManager> old(&first);
  first.NextLevel();
  EXPECT_EQ(prefs().GetInt(G::LEVEL).value_or(0), 13);
  EXPECT_GE(prefs().SaveCount(), 1);  // the new level is on disk before the reload
  Step();                             // the reload happens at the end of this frame
  EXPECT_FALSE(old) << "the old controller dies with its scene";
  Step();
  GameManager* fresh = GameManager::instance.Get();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->curLevel, 13);
  EXPECT_EQ(fresh->TrackName(), "generated/level13") << "past level 6 the track is made";
  EXPECT_EQ(fresh->gp, GamePhase::Prepare);
}

TEST_F(GameManagerTest, RetryKeepsTheLevel) {
  prefs().SetInt(G::LEVEL, 4);
  GameManager* manager = LoadPlayScene();
  ASSERT_NE(manager, nullptr);
  manager->ReloadLevel();
  // One frame for the reload, which happens at the frame's end, and one for the new scene to
  // start, after which the instance is the new controller.
  Step(2);
  ASSERT_TRUE(GameManager::instance);
  EXPECT_EQ(GameManager::instance->curLevel, 4);
}

TEST_F(GameManagerTest, MoneyIsSavedAtOnce) {
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  // Taken as a baseline, so the test depends on neither the starting balance nor the number of
  // saves made during loading.
  const int before = G::dc.GetMoney();
  const int saves = prefs().SaveCount();
  manager.AddMoney(25);
  EXPECT_EQ(G::dc.GetMoney(), before + 25);
  EXPECT_GT(prefs().SaveCount(), saves);
  EXPECT_NE(prefs().GetString(G::DATA_CENTER).value_or("").find("Money"), std::string::npos);
}

TEST_F(GameManagerTest, AFailedSaveIsLoggedAndAnUnsavedPaymentToasted) {
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  lp::test::RefusingPrefs refusing;
  lp::Prefs::SetBackend(&refusing);
  // Drops whatever the load logged, so the two errors counted below come from the payment and from
  // the level, in that order.
  log().Clear();
  manager.AddMoney(25);
  const Toast* toast = ToastManager::curToast.Get();
  ASSERT_TRUE(toast && toast->toastText) << "the player is told the coins are not on disk";
  EXPECT_EQ(toast->toastText->text, Messages::NOT_SAVED);
  manager.NextLevel();  // stores the next level, then reloads
  lp::Prefs::SetBackend(&prefs());
  const std::vector<std::string> errors = log().Errors();
  ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(log().Lines());
  EXPECT_NE(errors[0].find("not saved"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("the money"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("the level"), std::string::npos) << errors[1];
}

TEST_F(GameManagerTest, DelayedCallRunsOnceAfterItsTimeAndNotAfterAnUnload) {
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  int calls = 0;
  manager.DelayAction(0.5f, [&] { ++calls; });
  // At sixty frames a second 29 steps make about 0.483 s, just short of the 0.5 s delay; two more
  // make about 0.517 s, just past it. The further 60 steps show that the call doesn't repeat.
  Step(29);
  EXPECT_EQ(calls, 0);
  Step(2);
  EXPECT_EQ(calls, 1);
  Step(60);
  EXPECT_EQ(calls, 1);

  GameManager::instance->DelayAction(0.5f, [&] { ++calls; });
  GameManager::instance->ReloadLevel();
  // Runs a full second, twice the delay, so a call that had outlived the reload would have raised
  // the count to 2.
  Step(60);
  EXPECT_EQ(calls, 1) << "the routine dies with the unloaded scene";
}

TEST_F(GameManagerTest, DraggingBeforeStartShowsNoJoystick) {
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  PlayUI* ui = manager.playUI.Get();
  if (!ui || !ui->rockerPanel || !ui->rockerPanel->panel) GTEST_SKIP() << "scene has no joystick";
  lp::SceneObject* panel = ui->rockerPanel->panel.Get();
  // The state is compared with what the scene started with, so the test holds whether or not the
  // panel is visible before play. GameStart is deliberately not called.
  const bool shownBefore = panel->ActiveSelf();
  engine().Input().FingerDown(0, {300, 300});
  Step();
  engine().Input().FingerMove(0, {400, 300});
  Step();
  EXPECT_EQ(panel->ActiveSelf(), shownBefore);
}

}  // namespace

namespace {

// When the steering finger lifts while a second one rests, the second steers on from where the
// runner is, as a fresh press would: no jump across the road when the hand changes.
TEST_F(GameManagerTest, AFingerTakingOverSteersOnFromWhereTheRunnerIs) {
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  ASSERT_TRUE(manager.player && manager.player->modelParent);
  lp::Transform& model = manager.player->modelParent->GetTransform();
  // Positions are fractions of the screen width because steering scales with it: a quarter of the
  // screen moves the runner 2.25 units, so the full width stands for 9 units at any resolution.
  const float width = static_cast<float>(engine().Config().screenWidth);
  manager.GameStart();
  lp::InputState& input = engine().Input();
  input.FingerDown(0, {width * 0.5f, 600});
  Step();
  input.FingerMove(0, {width * 0.75f, 600});  // a quarter of the screen: 2.25 road units
  Step(60);
  // The settled position is measured and reused, so the later checks compare with where the runner
  // really stands and not with the ideal 2.25.
  const float steered = model.LocalPosition().x;
  ASSERT_NEAR(steered, 2.25f, 0.05f);
  // Placed far away on purpose: measured from the first finger's press at 0.5, this spot would
  // mean (0.2 - 0.5) * 9 = -2.7 units, a jump far outside the 0.05 tolerance.
  input.FingerDown(1, {width * 0.2f, 600});  // the other hand rests far to the left
  Step(10);
  EXPECT_NEAR(model.LocalPosition().x, steered, 0.05f) << "a second finger never steers";
  input.FingerUp(0, {width * 0.75f, 600});
  Step(60);
  EXPECT_NEAR(model.LocalPosition().x, steered, 0.05f) << "the runner jumped at the hand-over";
  input.FingerMove(1, {width * 0.3f, 600});  // a tenth of the screen to the right
  Step(60);
  // Only the second finger's own travel counts: from 0.2 to 0.3 of the width is 0.1 * 9 = 0.9
  // units, added to the position it took over.
  EXPECT_NEAR(model.LocalPosition().x, steered + 0.9f, 0.05f) << "steers on from there";
}

}  // namespace

// Pits and hands can take every member; with nobody left to enter the finish the run must still
// end, as a loss.
TEST_F(GameManagerTest, AChainTakenDownToNoMemberLosesTheRun) {
  GameManager* managerLoaded = LoadPlayScene();
  ASSERT_NE(managerLoaded, nullptr);
  GameManager& manager = *managerLoaded;
  // The chain must start with members, so that the loss below comes from removing them during play
  // and not from a scene that loaded empty.
  ASSERT_TRUE(manager.model && manager.playUI && manager.model->Count() > 1);
  manager.GameStart();
  Step(5);
  while (manager.model->Count() > 0) manager.model->PitupLip(manager.model->At(0), true);
  Step(2);
  EXPECT_EQ(manager.gp, GamePhase::GameOver) << "an empty chain ran on with no end";
  EXPECT_EQ(manager.playUI->failCalls, 1);
  // The chain stays empty all this time, so a check that fired again on each frame would push
  // failCalls well past 1.
  Step(200);  // past the fail panel's delay
  ASSERT_TRUE(manager.playUI->failUI);
  EXPECT_TRUE(manager.playUI->failUI->ActiveSelf());
  EXPECT_EQ(manager.playUI->failCalls, 1) << "lost once, not once a frame";
}
