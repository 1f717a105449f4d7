// The heart finale: the cube reached from the heart total (5 hearts a cube, capped by the tower),
// the stored result and the two markers, and the hand-over of the total 5.5 s after the start.
#include "finale/End_Heart.h"

#include <limits>

#include "FinaleFixture.h"
#include "finale/End_Cube.h"

namespace {

// Runs End_Heart against a real End_Cube tower, so the expected heights come from the cubes
// themselves through CubeY(). A test sets the heart total after Build() and before go().
class HeartFinaleTest : public FinaleFixture {
 protected:
  void Build(int32_t capacity) {
    lp::SceneObject* towerObject = Point("Tower", {0, 0.35f, 80});
    tower = towerObject->AddComponent<End_Cube>();
    tower->End_CubeNum = capacity;
    tower->CubeParent = engine().CreateObject("Cubes", &towerObject->GetTransform());
    tower->color = {lp::Color::White()};
    // Starts below the lowest cube, with the tag, collider and kinematic body that cubes react to.
    lp::SceneObject* o = Point("HeartFinale", {0, -0.3f, 80});
    o->SetTag(G::Tag::END);
    o->AddComponent<lp::SphereCollider>()->radius = 0.05f;
    o->AddComponent<lp::Rigidbody>()->isKinematic = true;
    heart = o->AddComponent<End_Heart>();
    heart->cubeparent = tower->CubeParent;
    heart->cubenum = tower;
    // The order counts: fx[0] comes on with go(), fx[1] only after the climb.
    for (const char* name : {"FxStart", "FxTop"}) {
      lp::SceneObject* fx = Point(name, {0, 0, 79});
      fx->SetActive(false);
      heart->fx.push_back(fx);
    }
    heart->labelpre = Point("LabelPre", {-2, 0, 79});
    heart->label = Point("LabelNew", {-2, 0, 79});
    heart->labelpre->SetActive(false);
    heart->label->SetActive(false);
    Step();  // the tower is built
  }
  // The height of a cube of the tower; a cube the tower does not have fails the test instead of
  // reading past its end.
  float CubeY(int index) const {
    const lp::Transform& cubes = tower->CubeParent->GetTransform();
    if (index < 0 || static_cast<size_t>(index) >= cubes.Children().size()) {
      ADD_FAILURE() << "the tower has no cube " << index;
      // ADD_FAILURE does not end the test, so a value is still needed; NaN also fails the
      // EXPECT_NEAR it is used in.
      return std::numeric_limits<float>::quiet_NaN();
    }
    return cubes.GetChild(index)->Position().y;
  }

  End_Cube* tower = nullptr;
  End_Heart* heart = nullptr;
};

TEST_F(HeartFinaleTest, TheTotalPicksTheCubeTheMarkersAndTheStoredResult) {
  struct Case {
    const char* what;
    int32_t total, capacity, level, stored;  // stored -1: nothing stored yet
    int32_t cube;                            // reached, and stored for the next level
    int32_t previousMarkerAt;                // -1: no previous marker
    bool newMarker;
  };
  // The cube is total / 5 - 1, held between 0 and totleNum - 1: 23 gives 3, 4 gives 0, and 250 on
  // a capacity of 100 gives 19, though that tower has a cube 20. Past level 1, the new marker
  // shows when the cube beats the stored result, otherwise the previous one does. That one may sit
  // on the very top cube: stored 30 on a capacity of 20 marks cube 4.
  const Case cases[] = {
      {"23 hearts", 23, 100, 3, 9, 3, 9, false},
      {"capped by the tower", 250, 100, 3, 2, 19, -1, true},
      {"lower than last time", 20, 100, 3, 5, 3, 5, false},
      {"higher than last time", 40, 100, 3, 2, 7, -1, true},
      {"first level: no previous marker", 5, 100, 1, 7, 0, -1, false},
      {"nothing stored yet reads 1", 15, 100, 2, -1, 2, -1, true},
      {"no hearts: the bottom cube, never cube -1", 0, 100, 3, 4, 0, 4, false},
      {"below one cube's worth", 4, 100, 3, 0, 0, 0, false},
      {"a taller tower's result marks the top", 10, 20, 3, 30, 1, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetFinale();
    Build(c.capacity);
    G::LevelNum = c.level;
    // go() writes this key, so it is cleared first; a row with stored -1 must not read the result
    // of the row before.
    prefs().DeleteKey(G::NEXTLEVELRESULT);
    if (c.stored >= 0) prefs().SetInt(G::NEXTLEVELRESULT, c.stored);
    sign->toendnumber = c.total;
    const double start = engine().Now();
    heart->go();
    EXPECT_EQ(prefs().GetInt(G::NEXTLEVELRESULT), std::optional<int32_t>(c.cube));  // at once
    EXPECT_TRUE(heart->fx[0]->ActiveSelf());
    // Times count from start, not from the last call, and the extra frame leaves room for events
    // that land just after their mark.
    RunUntil(start, 3.0 + lp::test::kFrame);
    EXPECT_NEAR(heart->GetTransform().Position().y, CubeY(c.cube), 1e-4);
    const bool previousShown = heart->labelpre->ActiveSelf();
    EXPECT_EQ(previousShown, c.previousMarkerAt >= 0);
    if (previousShown && c.previousMarkerAt >= 0) {
      EXPECT_NEAR(heart->labelpre->GetTransform().Position().y, CubeY(c.previousMarkerAt), 1e-4);
    }
    EXPECT_EQ(heart->label->ActiveSelf(), c.newMarker);
    if (c.newMarker) {
      EXPECT_NEAR(heart->label->GetTransform().Position().y, CubeY(c.cube), 1e-4);
    }
    EXPECT_FALSE(heart->fx[1]->ActiveSelf());
    RunUntil(start, 3.5 + lp::test::kFrame);
    EXPECT_TRUE(heart->fx[1]->ActiveSelf());
    EXPECT_FALSE(ui->lastReward);
    RunUntil(start, 5.5 + lp::test::kFrame);
    // The reward is the whole heart total, not what the tower could hold: 250 hearts end on cube
    // 19 and still hand over 250.
    EXPECT_EQ(ui->lastReward, std::optional<std::string>(std::to_string(c.total)));
    EXPECT_EQ(FinaleReport::Current().cube, c.cube);
  }
}

TEST_F(HeartFinaleTest, TheClimbAndItsEndingRunOnGameTimeWhateverTheFrameRate) {
  for (float dt : {1.0f / 60, 1.0f / 24}) {
    SCOPED_TRACE(dt);
    ResetFinale();
    Build(100);
    sign->toendnumber = 50;  // cube 9
    const double start = engine().Now();
    heart->go();
    while (engine().Now() - start < 1.5 - 1e-6) Step(1, dt);
    // Cube 9 is at 0.35 + 9 * 0.7 = 6.65, so halfway up from -0.3 is 3.175. One frame of 1/24 s
    // climbs about 0.097, just inside the 0.1 allowed.
    EXPECT_NEAR(heart->GetTransform().Position().y, (-0.3f + CubeY(9)) / 2, 0.1f);
    while (!FinaleReport::Current().handedOver) Step(1, dt);
    EXPECT_NEAR(FinaleReport::Current().at - start, 5.5, dt + 1e-4);
  }
}

TEST_F(HeartFinaleTest, ANegativeStoredResultIsReportedAndMarksTheBottom) {
  Build(100);
  G::LevelNum = 4;
  prefs().SetInt(G::NEXTLEVELRESULT, -3);
  sign->toendnumber = 12;
  heart->go();
  ASSERT_FALSE(log().Errors().empty());
  EXPECT_NE(log().Errors().front().find("NextLevelResult"), std::string::npos);
  Step();
  EXPECT_NEAR(heart->labelpre->GetTransform().Position().y, CubeY(0), 1e-4);
}

}  // namespace
