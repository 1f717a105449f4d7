// Each level's look comes from its number: neighbours never look alike, levels past the first
// palettes get looks of their own, and a loaded level wears its look.
#include "runner/LevelLook.h"

#include <gtest/gtest.h>

#include "core/G.h"
#include "game/GameManager.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/resources.h"
#include "support/engine_fixture.h"
#include "vocab/Scenes.h"

namespace {

// Compares the looks worked out from level numbers, then loads real levels and checks that the
// scene wears them. Two looks are alike only when sky, ground, road and props all match, so levels
// may share some of these and still count as different. The scene test takes its expected colours
// from LookOfLevel too, so it checks that a look is applied, while the tests before it check the
// looks themselves.
bool Alike(const LevelLook& a, const LevelLook& b) {
  return a.sky == b.sky && a.ground == b.ground && a.road == b.road && a.props == b.props;
}

TEST(LevelLook, NoTwoLevelsOfTheFirstFortyEightLookAlike) {
  // Every pair is compared, not just neighbours: 48 × 47 / 2 = 1128 of them.
  for (int32_t a = 1; a <= 48; ++a)
    for (int32_t b = a + 1; b <= 48; ++b)
      EXPECT_FALSE(Alike(LookOfLevel(a), LookOfLevel(b))) << "levels " << a << " and " << b;
}

TEST(LevelLook, TheFirstLevelKeepsTheGamesFirstLookAndOddNumbersFallBackToIt) {
  const LevelLook first = LookOfLevel(1);
  EXPECT_EQ(first.sky, (lp::Color{0.42f, 0.76f, 0.98f, 1}));
  EXPECT_EQ(first.road, (lp::Color{0.95f, 0.89f, 0.84f, 1}));
  EXPECT_EQ(first.props, PropKind::Trees);
  for (int32_t odd : {0, -3}) EXPECT_TRUE(Alike(LookOfLevel(odd), first)) << odd;
  // A number far past anything played still gives valid colours.
  const LevelLook far = LookOfLevel(1000000);
  for (float c : {far.sky.r, far.sky.g, far.sky.b, far.road.r, far.road.g, far.road.b}) {
    EXPECT_GE(c, 0.0f);
    EXPECT_LE(c, 1.0f);
  }
}

class DressedLevelTest : public lp::test::EngineFixture {
 protected:
  DressedLevelTest() { lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR); }
};

TEST_F(DressedLevelTest, ALoadedLevelWearsItsLookWithPropsBesideTheRoad) {
  for (int32_t level : {1, 2, 9}) {
    SCOPED_TRACE(level);
    // Fresh game data for each level, so nothing from the one loaded before carries over; the
    // level number is stored before the scene loads, as the load depends on it.
    G::dc = DataCenter();
    prefs().SetInt(G::LEVEL, level);
    ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
    const LevelLook look = LookOfLevel(level);
    ASSERT_NE(lp::Camera::Main(), nullptr);
    EXPECT_EQ(lp::Camera::Main()->backgroundColor, look.sky);
    EXPECT_EQ(lp::Camera::Main()->groundColor, look.ground);
    lp::SceneObject* props = lp::FindObject("PropTops");
    ASSERT_NE(props, nullptr);
    const auto* mesh = props->GetComponent<lp::MeshFilter>();
    ASSERT_TRUE(mesh && mesh->mesh);
    // A mesh could exist and still be empty, so the count shows that props were really built.
    EXPECT_GT(mesh->mesh->TriangleCount(), 100u);
    EXPECT_EQ(props->GetComponent<lp::MeshRenderer>()->material->GetColor("_BaseColor"),
              look.propTop);
  }
}

}  // namespace
