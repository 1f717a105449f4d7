// Levels played end to end with a scripted finger, as the headless entry point plays them: the
// finish must be reached, with the same chain, hearts and losses every time. Level 1 here is the
// fixture track tests/runner/data/level/path1.json; the other levels are the game's own.
#include <gtest/gtest.h>

#include "app/drag_script.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "runner/Player.h"
#include "support/engine_fixture.h"
#include "support/fixture_assets.h"

namespace {

// Steers right into the board, back to the middle for the hand, left over the pit's edge,
// then straight on through the last lips and the knife's edge to the finish.
constexpr const char* kDrag =
    "0.2:270,400;7.5:270,400;8.2:360,400;9.2:360,400;9.8:270,400;14.1:270,400;"
    "14.5:190,400;15.0:190,400;15.3:270,400;30:270,400";

class RunFixtureTest : public lp::test::EngineFixture {
 protected:
  RunFixtureTest() {
    RestartEngine(lp::test::HeadlessWindow());
    lp::Resources::SetAssetRoot(assets_.Root());
    lp::ClearTemplateCache();
    lp::Random::InitState(1);
    lp::Prefs::SetInt(G::LEVEL, 1);
  }
  ~RunFixtureTest() override {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    lp::ClearTemplateCache();
  }
  lp::test::FixtureAssets assets_{"runfixture",
                                  std::string(LIPCHAIN_TEST_DATA_DIR) + "/../runner/data/level"};
};

TEST_F(RunFixtureTest, ScriptedDragReachesTheFinishWithTheKnownChain) {
  std::string error;
  std::optional<lipchain::DragScript> drag = lipchain::DragScript::Parse(kDrag, error);
  ASSERT_TRUE(drag) << error;
  ASSERT_TRUE(engine().LoadSceneNow("PlayScene"));
  Step();
  GameManager* gm = GameManager::instance.Get();
  ASSERT_NE(gm, nullptr);
  ModelList* chain = gm->model.Get();
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->Count(), 2);  // the two lips placed in the chain
  size_t lipsInLevel = 0;
  for (lp::SceneObject* root : engine().Roots())
    lipsInLevel += root->GetComponentsInChildren<Lip>(true).size();
  EXPECT_EQ(lipsInLevel, 12u);
  gm->GameStart();
  int finishFrame = 0;
  for (int frame = 1; frame <= 1800 && !finishFrame; ++frame) {
    drag->Feed(engine().Now(), engine().Input());
    Step();
    if (gm->gp == GamePhase::GameOver) finishFrame = frame;
  }
  ASSERT_GT(finishFrame, 0) << "the run never reached the finish";
  EXPECT_NEAR(finishFrame, 1174, 3);

  size_t taken = 0, loose = 0;
  for (lp::SceneObject* root : engine().Roots())
    for (Lip* lip : root->GetComponentsInChildren<Lip>(true)) {
      if (lip->Owner().CompareTag(G::Tag::LIPELSE))
        ++loose;
      else if (chain->GetRembernum(lip) == 0)
        ++taken;
    }
  EXPECT_EQ(chain->Count(), 9);
  EXPECT_EQ(gm->sign->toendnumber, 54);
  EXPECT_EQ(taken, 2u);  // one by the hand, one by the pit
  EXPECT_EQ(loose, 1u);  // knocked off by the board and not met again
  EXPECT_EQ(static_cast<size_t>(chain->Count()) + taken + loose, lipsInLevel);
  for (const auto& member : chain->liplist) EXPECT_FALSE(member->isfail) << member->Name();
  EXPECT_TRUE(log().Errors().empty()) << log().Errors().front();
}

// Runs that could never end: the chain kept following a member a hand held or a pit took, or
// overlapping push-backs made the chain leap over the finish line between two physics steps.
// Whatever the finger does, the run reaches its finish, and nothing cuts the chain after it.
TEST_F(RunFixtureTest, EveryRunReachesItsFinishAndKeepsItsChainThere) {
  const struct {
    int level;
    const char* drag;
  } cases[] = {
      {1, "0.2:270,400;1:0,400;80:0,400"},      // hard left: the pit takes the head
      {1, "0.2:270,400;1:100,400;80:100,400"},  // held into the pit and the knife
      {1, "0.2:270,400;1:540,400;80:540,400"},  // hard right, into the board and the hand
      {1, "0.2:270,400;80:270,400"},           {6, "0.2:270,400;1:0,400;80:0,400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.drag);
    RestartEngine(lp::test::HeadlessWindow());
    lp::Random::InitState(1);
    lp::Prefs::SetInt(G::LEVEL, c.level);
    std::string error;
    std::optional<lipchain::DragScript> drag = lipchain::DragScript::Parse(c.drag, error);
    ASSERT_TRUE(drag) << error;
    ASSERT_TRUE(engine().LoadSceneNow("PlayScene"));
    Step();
    GameManager* gm = GameManager::instance.Get();
    ASSERT_NE(gm, nullptr);
    gm->GameStart();
    int frame = 0;
    // Push-backs make a run that meets every hazard far longer than the level's 30 to 60 s.
    for (; frame < 6000 && gm->gp == GamePhase::Play; ++frame) {
      drag->Feed(engine().Now(), engine().Input());
      Step();
    }
    ASSERT_EQ(gm->gp, GamePhase::GameOver) << "the run never reached the finish";
    // The finish boxes take members off the chain one by one; a hazard would knock them loose.
    auto loose = [&] {
      size_t n = 0;
      for (lp::SceneObject* root : engine().Roots())
        for (Lip* lip : root->GetComponentsInChildren<Lip>(true))
          n += lip->Owner().CompareTag(G::Tag::LIPELSE) ? 1 : 0;
      return n;
    };
    const size_t looseAtFinish = loose();
    for (int i = 0; i < 120; ++i) {
      drag->Feed(engine().Now(), engine().Input());
      Step();
    }
    EXPECT_EQ(loose(), looseAtFinish) << "a hazard cut the chain after the finish";
  }
}

}  // namespace
