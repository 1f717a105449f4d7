// Heart counter freezing and following, and the floating heart's fade.
#include "chain/Sign.h"

#include <gtest/gtest.h>

#include "chain/ChainFixture.h"
#include "chain/FloatHeart.h"

namespace {

class SignTest : public ChainFixture {};

// Three members with 4 hearts each give 12, and the settlements add 5 and 10, so the frozen number
// ends at 27. The live total and the frozen number are separate values sharing one label, which
// here shows whichever changed last.
TEST_F(SignTest, FrozenTotalGrowsOnlyByFinishBoxes) {
  std::vector<Lip*> m = MakeChain(3);
  m[0]->OneHeartNum = 4;
  m[1]->OneHeartNum = 4;
  m[2]->OneHeartNum = 4;
  sign->InitHeartNum();
  sign->RecordLipNum();
  sign->Settlement(5);
  sign->Settlement(10);
  EXPECT_EQ(sign->toendnumber, 27);
  EXPECT_EQ(label->text, "27");
  m[0]->HeartNumMath(2);  // a later recount moves the total but not the frozen number
  EXPECT_EQ(sign->heartnum, 14);
  EXPECT_EQ(sign->toendnumber, 27);
  EXPECT_EQ(label->text, "14");
}

TEST_F(SignTest, FollowsTheRunPointWhilePlayingTheChainAfterAndNothingOtherwise) {
  lp::SceneObject* point = engine().CreateObject("Point");
  point->GetTransform().SetPosition({0, 2, 10});
  sign->target = point;
  sign->model = chainObject;
  // The two goals lie far apart so that one step tells which was followed: half way to the point
  // is z 5, half way to the chain object is x 2.5 and z 25.
  chainObject->GetTransform().SetPosition({5, 0, 50});
  const struct {
    GamePhase phase;
    glm::vec3 goal;
    bool moves;
  } cases[] = {{GamePhase::Prepare, {}, false},
               {GamePhase::Start, {}, false},
               {GamePhase::DoNothing, {}, false},
               {GamePhase::Play, {0, 2, 10}, true},
               {GamePhase::GameOver, {5, 0, 50}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    // Back to the origin for each case, or the distance covered in one phase would count towards
    // the next.
    sign->GetTransform().SetPosition({0, 0, 0});
    gm->SetPhase(c.phase);
    Step();
    const glm::vec3 p = sign->GetTransform().Position();
    if (!c.moves) {
      EXPECT_EQ(p, glm::vec3(0));
      continue;
    }
    // 30 per second over a 1/60 s frame: half way.
    EXPECT_NEAR(p.x, c.goal.x * 0.5f, 1e-4);
    EXPECT_NEAR(p.z, c.goal.z * 0.5f, 1e-4);
  }
}

TEST_F(SignTest, FloatingHeartFadesInRisesFadesOutAndRemovesItself) {
  std::vector<Lip*> m = MakeChain(1);
  m[0]->GetTransform().SetPosition({0, 0, 0});
  m[0]->showFloatheart(&m[0]->Owner(), "+5");
  lp::SceneObject* heart = lp::FindObject("FloatHeart");
  ASSERT_NE(heart, nullptr);
  EXPECT_FLOAT_EQ(heart->GetTransform().Position().y, 1);
  // A weak handle, because the heart destroys itself and a raw pointer could not tell.
  lp::Weak<lp::SceneObject> alive(heart);
  auto* text = heart->GetComponentInChildren<lp::TextMesh>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "+5");
  Step();  // starts fully transparent; one frame of the 0.1 s fade-in has run
  EXPECT_GT(text->color.a, 0);
  EXPECT_LT(text->color.a, 0.35f);
  // Seven frames in all, about 0.117 s, just past the 0.1 s fade-in.
  Step(6);
  EXPECT_FLOAT_EQ(text->color.a, 1);
  const float y = text->GetTransform().Position().y;
  Step(72);  // 1.3 s in: risen and faded out
  EXPECT_FLOAT_EQ(text->color.a, 0);
  EXPECT_GT(text->GetTransform().Position().y, y);
  EXPECT_TRUE(alive);
  // 93 frames in all, about 1.55 s. The text belongs to the heart, so it must not be read after
  // this step.
  Step(14);
  EXPECT_FALSE(alive);
}

}  // namespace
