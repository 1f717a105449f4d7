// Track loading: paths collected depth-first, lengths summed, road meshes rebuilt.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/rendering.h"
#include "platform/spline.h"
#include "runner/GameSceneManager.h"
#include "support/engine_fixture.h"

namespace {

// Writes small track files, loads them through InitSceneModel and checks what the loader leaves
// behind: the collected paths, their total length, the road meshes and the place of the scene's
// end point. A test picks the scratch assets and writes its track before loading it, and the
// loader needs its plane first because the track is hung under it. An end point has to exist
// before the load too, since loading is what moves it.
class GameSceneManagerTest : public lp::test::EngineFixture {
 protected:
  // The plane stands at z 10, so a track placed under it can be told from one left at the world
  // origin: a local z of 0 is read back as 10.
  GameSceneManager& MakeLoader() {
    lp::SceneObject* plane = engine().CreateObject("Plane");
    plane->GetTransform().SetLocalPosition({0, 0, 10});
    auto* loader = engine().CreateObject("Loader")->AddComponent<GameSceneManager>();
    loader->plane = plane;
    return *loader;
  }
};

TEST_F(GameSceneManagerTest, TwoPathsAddUpAndTheFirstIsNearestTheRoot) {
  UseScratchAssets();
  WriteAsset("level/two.json", R"({"name": "Track", "components": [
      {"type": "BezierPath", "anchors": [[0,0,0],[0,0,120]]},
      {"type": "RoadMeshCreator"}],
    "children": [
      {"name": "Side", "components": [{"type": "BezierPath", "anchors": [[5,0,0],[5,0,30]]}]},
      {"name": "Off", "active": false,
       "components": [{"type": "BezierPath", "anchors": [[9,0,0],[9,0,50]]}]}]})");
  GameSceneManager& loader = MakeLoader();
  loader.InitSceneModel("level/two");
  // Stops the test on a wrong count, since the checks below index both entries.
  ASSERT_EQ(loader.trackPaths.size(), 2u) << "the inactive path is not collected";
  // 120 from Track plus 30 from Side; counting the inactive 50 as well would give 200.
  EXPECT_NEAR(loader.pathTotalLength, 150.0f, 1e-2);
  EXPECT_EQ(loader.trackPaths[0]->Name(), "Track");
  EXPECT_NEAR(loader.trackPaths[0]->Path().GetPoint(0).z, 10.0f, 1e-4) << "placed under the plane";
  EXPECT_GT(loader.trackPaths[0]->GetComponent<lp::RoadMeshCreator>()->TriangleCount(), 0u);
  EXPECT_EQ(loader.trackPaths[1]->GetComponent<lp::MeshFilter>(), nullptr)
      << "a path without a road builder gets no mesh";
}

// The progress bar is full where the chain enters the finish, not at a fixed distance.
TEST_F(GameSceneManagerTest, EndPosMovesToWhereTheChainEntersTheFinish) {
  UseScratchAssets();
  WriteAsset("level/long.json", R"({"name": "Track", "components": [
      {"type": "BezierPath", "anchors": [[0,0,0],[0,0,180]]}],
    "children": [{"name": "Finish", "tag": "finish", "position": [1, 0, 170]}]})");
  // It starts at z 100, so the check fails if the load leaves it alone.
  lp::SceneObject* end = engine().CreateObject("EndPos");
  end->GetTransform().SetPosition({0, 0, 100});
  GameSceneManager& loader = MakeLoader();
  loader.InitSceneModel("level/long");
  const glm::vec3 p = end->GetTransform().Position();
  EXPECT_NEAR(p.x, 1.0f, 1e-4);
  // 170 in the track plus 10 for the plane is 180, and the approach takes off 1.
  EXPECT_NEAR(p.z, 179.0f, 1e-4) << "the finish under the plane at z 10, less the approach";
}

// A staged finale's track names its stage point "EndPos" too, and the plane holding the track
// comes before the scene's own end point: only the scene's moves to the finish.
TEST_F(GameSceneManagerTest, ATrackOfTheSameNameKeepsItsOwnEndPos) {
  UseScratchAssets();
  WriteAsset("level/staged.json", R"({"name": "Track", "components": [
      {"type": "BezierPath", "anchors": [[0,0,0],[0,0,180]]}],
    "children": [{"name": "Finish", "tag": "finish", "position": [1, 0, 170]},
                 {"name": "Stage", "children": [{"name": "EndPos", "position": [-1, 0, 185]}]}]})");
  // The loader and its plane are made before the scene's EndPos, the reverse of the test above;
  // this order puts the track's point ahead of the scene's.
  GameSceneManager& loader = MakeLoader();
  lp::SceneObject* end = engine().CreateObject("EndPos");
  end->GetTransform().SetPosition({0, 0, 100});
  loader.InitSceneModel("level/staged");
  EXPECT_EQ(loader.endPos.Get(), end);
  EXPECT_NEAR(end->GetTransform().Position().z, 179.0f, 1e-4);
  // Searching down from the plane by the full path can only give the track's own point, which must
  // still stand at 185 + 10 = 195.
  lp::Transform* stage = loader.plane->GetTransform().Find("Track/Stage/EndPos");
  ASSERT_NE(stage, nullptr);
  EXPECT_NEAR(glm::distance(stage->Position(), glm::vec3(-1, 0, 195)), 0, 1e-4);
}

// The runner follows the first path; the others count in the order of a depth-first walk, a
// child's paths before its next sibling's.
TEST_F(GameSceneManagerTest, PathsAreCollectedDepthFirst) {
  UseScratchAssets();
  WriteAsset("level/tree.json", R"({"name": "Track", "children": [
      {"name": "Branch", "children": [
        {"name": "Deep", "components": [{"type": "BezierPath", "anchors": [[0,0,0],[0,0,10]]}]}]},
      {"name": "Near", "components": [{"type": "BezierPath", "anchors": [[2,0,0],[2,0,20]]}]}]})");
  GameSceneManager& loader = MakeLoader();
  loader.InitSceneModel("level/tree");
  ASSERT_EQ(loader.trackPaths.size(), 2u);
  // Deep lies one level further down than Near, so a walk level by level would give the opposite
  // order.
  EXPECT_EQ(loader.trackPaths[0]->Name(), "Deep");
  EXPECT_EQ(loader.trackPaths[1]->Name(), "Near");
}

TEST_F(GameSceneManagerTest, MissingTrackIsLoggedAndLeavesNoPaths) {
  UseScratchAssets();
  // No track is written in this test, so the load has nothing to find; the log must name the path
  // asked for.
  GameSceneManager& loader = MakeLoader();
  loader.InitSceneModel("level/path9");
  EXPECT_TRUE(loader.trackPaths.empty());
  EXPECT_EQ(loader.pathTotalLength, 0.0f);
  EXPECT_TRUE(log().Contains("level/path9"));
}

}  // namespace
