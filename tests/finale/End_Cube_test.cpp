// The cube tower: count, labels, spacing and colour cycle, and each cube's reaction to the
// climber only.
#include "finale/End_Cube.h"

#include "FinaleFixture.h"
#include "finale/End_cubeAni.h"
#include "platform/tween.h"

namespace {

// Each test makes its tower through Build() and reads the cubes back as the children of
// CubeParent, lowest first.
class CubeTowerTest : public ChainFixture {
 protected:
  End_Cube* Build(int32_t capacity, std::vector<lp::Color> colours) {
    lp::SceneObject* o = engine().CreateObject("Tower");
    o->GetTransform().SetPosition({1, 0.35f, 40});
    End_Cube* tower = o->AddComponent<End_Cube>();
    tower->End_CubeNum = capacity;
    tower->CubeParent = engine().CreateObject("Cubes", &o->GetTransform());
    tower->color = std::move(colours);
    // The fields above must be set before this frame, because the cubes are made from them when
    // the component starts.
    Step();  // the scene start builds it
    return tower;
  }
  std::vector<lp::Transform*> Cubes(End_Cube* tower) {
    return tower->CubeParent->GetTransform().Children();
  }
  static std::string Label(lp::Transform* cube) {
    return cube->Owner().GetComponentInChildren<lp::TextMesh>(true)->text;
  }
  static lp::Color Colour(lp::Transform* cube, const char* property) {
    return cube->Owner().GetComponent<lp::MeshRenderer>()->material->GetColor(property);
  }
};

TEST_F(CubeTowerTest, CapacityGivesTheCubesTheirLabelsHeightsAndColours) {
  End_Cube* tower = Build(100, {lp::Color::White()});
  // 100 / 5 gives 20, yet one cube more is built: 21 cubes, with cube j labelled 5 * (j + 1), and
  // 20 gaps of 0.7 between them make the 14 checked below.
  EXPECT_EQ(tower->totleNum, 20);
  std::vector<lp::Transform*> cubes = Cubes(tower);
  ASSERT_EQ(cubes.size(), 21u);
  EXPECT_EQ(Label(cubes.front()), "5");
  EXPECT_EQ(Label(cubes[3]), "20");
  EXPECT_EQ(Label(cubes.back()), "105");
  EXPECT_NEAR(cubes.back()->Position().y - cubes.front()->Position().y, 14.0f, 1e-4);
  EXPECT_NEAR(cubes.front()->Position().y, 0.35f, 1e-5);
  EXPECT_FLOAT_EQ(cubes.back()->Position().x, 1);

  Reset();
  tower = Build(4, {lp::Color::White()});
  // A capacity below 5 divides down to 0 but still leaves one cube, labelled 5.
  EXPECT_EQ(tower->totleNum, 0);
  ASSERT_EQ(Cubes(tower).size(), 1u);
  EXPECT_EQ(Label(Cubes(tower)[0]), "5");

  Reset();
  const lp::Color c0{1, 0, 0, 1}, c1{0, 1, 0, 1}, c2{0, 0, 1, 1};
  tower = Build(20, {c0, c1, c2});  // five cubes
  cubes = Cubes(tower);
  ASSERT_EQ(cubes.size(), 5u);
  // Cube j takes colour j % 3, so the fourth cube starts the cycle again.
  const lp::Color expected[] = {c0, c1, c2, c0, c1};
  for (size_t j = 0; j < cubes.size(); ++j) {
    EXPECT_EQ(Colour(cubes[j], "_BaseColor"), expected[j]) << j;
    EXPECT_EQ(Colour(cubes[j], "_ShaowColor"), expected[j]) << j;
  }
  // each cube coloured its own copy, not the template's shared material
  EXPECT_NE(cubes[0]->Owner().GetComponent<lp::MeshRenderer>()->material,
            cubes[1]->Owner().GetComponent<lp::MeshRenderer>()->material);
}

TEST_F(CubeTowerTest, AnAbsurdCapacityIsCappedAndReported) {
  End_Cube* tower = Build(2000000000, {lp::Color::White()});
  // Without the cap this capacity would ask for 400,000,001 cubes. The error has to name the
  // field, so that a bad scene value can be traced.
  EXPECT_EQ(Cubes(tower).size(), static_cast<size_t>(End_Cube::kMaxCubes));
  ASSERT_FALSE(log().Errors().empty());
  EXPECT_NE(log().Errors().front().find("End_CubeNum"), std::string::npos);
}

TEST_F(CubeTowerTest, OnlyTheClimberWidensACubeWhichSettlesOnceItLeaves) {
  End_Cube* tower = Build(10, {lp::Color::White()});  // three cubes, 0.7 apart
  std::vector<lp::Transform*> cubes = Cubes(tower);
  auto Widen = [&](size_t j) { return cubes[j]->LocalScale().x; };
  // True while the renderer shows the material that the cube component keeps in its own field; a
  // cube being touched shows another one.
  auto Own = [&](size_t j) {
    auto* cube = cubes[j]->Owner().GetComponent<End_cubeAni>();
    return cubes[j]->Owner().GetComponent<lp::MeshRenderer>()->material == cube->material;
  };
  auto Armed = [&](size_t j) { return cubes[j]->Owner().GetComponent<lp::Collider>()->Enabled(); };
  // Each visitor sits right inside cube 0 with the same collider and kinematic body as the climber
  // below, so its tag is what must keep the cube still.
  for (const char* tag : {G::Tag::LIP, G::Tag::FINISH, ""}) {
    lp::SceneObject* visitor = engine().CreateObject("Visitor");
    visitor->SetTag(tag);
    visitor->GetTransform().SetPosition(cubes[0]->Position());
    visitor->AddComponent<lp::SphereCollider>()->radius = 0.05f;
    visitor->AddComponent<lp::Rigidbody>()->isKinematic = true;
    Step(10);
    lp::Destroy(visitor);
    Step(10);
    // The visitor is gone by now, and a cube that had widened could be back at 2.5; the collider
    // still being enabled is what shows that it never reacted.
    EXPECT_FLOAT_EQ(Widen(0), 2.5f) << tag;
    EXPECT_TRUE(Own(0)) << tag;
    EXPECT_TRUE(Armed(0)) << tag;
  }
  lp::SceneObject* climber = engine().CreateObject("Climber");
  climber->SetTag(G::Tag::END);
  // Starting 0.5 below cube 0 lets the climber enter it from outside. The tween then covers 0.5 +
  // 0.7 = 1.2 units and ends level with cube 1, short of cube 2.
  climber->GetTransform().SetPosition(cubes[0]->Position() - glm::vec3(0, 0.5f, 0));
  climber->AddComponent<lp::SphereCollider>()->radius = 0.05f;
  climber->AddComponent<lp::Rigidbody>()->isKinematic = true;
  Step();
  lp::Tweens::MoveY(climber->GetTransform(), cubes[1]->Position().y, 1).SetEase(lp::Ease::Linear);
  Step(70);  // through cube 0, stopping inside cube 1
  EXPECT_FLOAT_EQ(Widen(0), 2.5f);
  EXPECT_TRUE(Own(0));
  EXPECT_FALSE(Armed(0));  // settled: it reacts only once
  EXPECT_FLOAT_EQ(Widen(1), 3.5f);
  EXPECT_FALSE(Own(1));
  EXPECT_TRUE(Armed(1));
  EXPECT_FLOAT_EQ(Widen(2), 2.5f);
}

}  // namespace
