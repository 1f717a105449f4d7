// Member reactions: heart arithmetic and its labels, waters, brand gates, food stacking, the
// finish report.
#include "chain/Lip.h"

#include <gtest/gtest.h>

#include "chain/BrandDoor.h"
#include "chain/ChainFixture.h"
#include "chain/GoodWater.h"
#include "chain/Ingredient.h"

namespace {

using List = std::vector<std::string>;

class LipTest : public ChainFixture {
 protected:
  // A trigger object of the given tag, for handing to a member's trigger reaction.
  lp::Collider& TrackObject(const char* tag) {
    lp::SceneObject* o = engine().CreateObject(std::string(tag) + "Object");
    o->SetTag(tag);
    auto* c = o->AddComponent<lp::BoxCollider>();
    c->isTrigger = true;
    return *c;
  }
};

TEST_F(LipTest, HeartArithmeticClampsAndLabelsShowTheAskedChange) {
  const struct {
    int before, change, after;
    const char* label;
  } cases[] = {
      {1, 5, 6, "+5"},  {6, 2, 8, "+2"},   {8, 2, 10, "+2"}, {10, 5, 10, "+5"},
      {5, -5, 0, "-5"}, {3, -5, 1, "-5"},  {1, -5, 1, "-5"}, {6, -5, 1, "-5"},
      {8, -5, 3, "-5"}, {10, -5, 5, "-5"}, {4, 0, 4, "0"},
  };
  std::vector<Lip*> m = MakeChain(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + c.label);
    m[0]->OneHeartNum = c.before;
    const size_t shown = FloatLabels().size();
    m[0]->HeartNumMath(c.change);
    EXPECT_EQ(m[0]->OneHeartNum, c.after);
    ASSERT_EQ(FloatLabels().size(), shown + 1);
    EXPECT_EQ(FloatLabels().back(), c.label);
    EXPECT_EQ(sign->heartnum, c.after + 1);
    EXPECT_EQ(label->text, std::to_string(c.after + 1));
  }
}

TEST_F(LipTest, WatersAndGatesChangeHealthHeartsAndHaptics) {
  std::vector<Lip*> m = MakeChain(3);
  lp::Collider& bad = TrackObject(G::Tag::OBSWATER);
  lp::Collider& good = TrackObject(G::Tag::GOOGWATER);
  good.Owner().AddComponent<GoodWater>()->changeTexture = "water_pink";
  EXPECT_EQ(label->text, "3");

  m[0]->OnTriggerEnter(good);
  EXPECT_TRUE(m[0]->cream);
  EXPECT_EQ(m[0]->OneHeartNum, 6);
  EXPECT_EQ(label->text, "8");
  EXPECT_EQ(m[0]->mainRender->material, m[0]->tempMaterial);
  EXPECT_EQ(m[0]->tempMaterial->GetTexture("_DiffuseTex"), "water_pink");
  EXPECT_NE(m[1]->mainRender->material, m[1]->tempMaterial);  // untouched members share

  gm->badTexture = "sick";
  m[1]->OnTriggerEnter(bad);
  EXPECT_TRUE(m[1]->isfail);
  EXPECT_FALSE(m[1]->cream);
  EXPECT_TRUE(m[1]->bug->ActiveSelf());
  EXPECT_EQ(m[1]->badRender->material->GetTexture("_DiffuseTex"), "sick");
  Step(30);
  EXPECT_FLOAT_EQ(m[1]->bug->GetTransform().LocalScale().x, 0.8f);

  m[1]->OnTriggerEnter(good);  // good water cures
  EXPECT_FALSE(m[1]->isfail);
  EXPECT_FALSE(m[1]->bug->ActiveSelf());

  EXPECT_EQ(haptics.events,
            (std::vector<lp::HapticEvent>{lp::HapticEvent::Vibrate, lp::HapticEvent::DeviceVibrate,
                                          lp::HapticEvent::Vibrate}));
}

// The chain passing one water: every member's "+5" is added into one label instead of a stack
// of them; a different change, a member's own second change or one after the moment has passed
// gets its own.
TEST_F(LipTest, LikeLabelsOfOneWaterMergeIntoOne) {
  std::vector<Lip*> m = MakeChain(4);
  lp::Collider& good = TrackObject(G::Tag::GOOGWATER);
  good.Owner().AddComponent<GoodWater>();
  lp::Collider& bad = TrackObject(G::Tag::OBSWATER);
  for (int i = 0; i < 3; ++i) {
    m[static_cast<size_t>(i)]->OnTriggerEnter(good);
    Step(2);
  }
  EXPECT_EQ(FloatLabels(), (List{"+15"}));
  m[3]->OnTriggerEnter(bad);
  EXPECT_EQ(FloatLabels(), (List{"+15", "-5"})) << "a loss never adds into a gain";
  m[2]->HeartNumMath(5);
  EXPECT_EQ(FloatLabels(), (List{"+15", "-5", "+5"})) << "the last member's own second change";
  Step(30);  // half a second: the moment has passed
  m[3]->OnTriggerEnter(good);
  EXPECT_EQ(FloatLabels().back(), "+5");
  EXPECT_EQ(FloatLabels().size(), 4u);
}

// A water's or gate's value sign goes once the chain is in it: it would stand over the counter.
TEST_F(LipTest, AValueSignGoesWhenTheFirstMemberEntersItsObject) {
  std::vector<Lip*> m = MakeChain(2);
  for (const char* tag : {G::Tag::GOOGWATER, G::Tag::OBSWATER, G::Tag::BRAND}) {
    SCOPED_TRACE(tag);
    lp::Collider& object = TrackObject(tag);
    lp::SceneObject* value = engine().CreateObject("Value", &object.GetTransform());
    lp::SceneObject* other = engine().CreateObject("Rim", &object.GetTransform());
    m[0]->OnTriggerEnter(object);
    EXPECT_FALSE(value->ActiveSelf());
    EXPECT_TRUE(other->ActiveSelf());
  }
}

TEST_F(LipTest, BrandGateCuresPaysTheCoverBonusToHealthyMembersAndStacksFood) {
  std::vector<Lip*> m = MakeChain(2);
  lp::Collider& gate = TrackObject(G::Tag::BRAND);
  gate.Owner().AddComponent<BrandDoor>()->foodType = FoodType::Egg;
  gm->foodObjs[static_cast<size_t>(FoodType::Egg)] = {"food/Egg"};

  m[0]->cream = true;
  m[0]->isbrandend = true;
  m[0]->OnTriggerEnter(gate);
  EXPECT_EQ(m[0]->OneHeartNum, 5);
  EXPECT_EQ(FloatLabels(), (List{"+2", "+2"}));

  m[1]->isfail = true;
  m[1]->bug->SetActive(true);
  m[1]->isbrandend = true;  // not healthy: no bonus
  m[1]->OnTriggerEnter(gate);
  EXPECT_EQ(m[1]->OneHeartNum, 3);
  EXPECT_FALSE(m[1]->isfail);
  EXPECT_FALSE(m[1]->bug->ActiveSelf());

  // Two gates stack two pieces: each sits on the previous one, raised by its own height.
  m[0]->OnTriggerEnter(gate);
  lp::Transform& stack = m[0]->foodBody->GetTransform();
  ASSERT_EQ(stack.ChildCount(), 3);
  const float h = stack.GetChild(1)->Owner().GetComponent<Ingredient>()->m_height;
  EXPECT_GT(h, 0);
  EXPECT_FLOAT_EQ(stack.GetChild(1)->LocalPosition().y, h);
  EXPECT_FLOAT_EQ(stack.GetChild(2)->LocalPosition().y, 2 * h);
  Step(20);
  EXPECT_FLOAT_EQ(stack.GetChild(2)->LocalScale().x, 2.0f);
  EXPECT_EQ(CountHaptic(lp::HapticEvent::Vibrate), 3u);
}

TEST_F(LipTest, FoodTypeOutsideTheEightAddsNothingAndRaisesNoError) {
  std::vector<Lip*> m = MakeChain(1);
  EXPECT_EQ(m[0]->SwitchFoodType(static_cast<FoodType>(8)), nullptr);
  EXPECT_EQ(m[0]->SwitchFoodType(static_cast<FoodType>(-1)), nullptr);
  EXPECT_TRUE(log().Errors().empty());
}

TEST_F(LipTest, LooseLipsIgnoreWatersAndGates) {
  Lip* loose = MakeLip("Loose", G::Tag::LIPELSE, {0, 0, 0});
  Step();
  loose->OnTriggerEnter(TrackObject(G::Tag::OBSWATER));
  loose->OnTriggerEnter(TrackObject(G::Tag::GOOGWATER));
  EXPECT_FALSE(loose->isfail);
  EXPECT_EQ(loose->OneHeartNum, 1);
  EXPECT_TRUE(haptics.events.empty());
}

TEST_F(LipTest, OnlyTheFirstMemberAtTheFinishEndsTheRun) {
  std::vector<Lip*> m = MakeChain(2);
  lp::Collider& finish = TrackObject(G::Tag::FINISH);
  lp::SceneObject* end = engine().CreateObject("End", &finish.GetTransform());
  end->SetTag("end0");
  // Members ride into the finish through the physics step, front first.
  finish.GetTransform().SetPosition(m[1]->GetTransform().Position());
  Step(2);
  EXPECT_EQ(gm->gp, GamePhase::GameOver);
  EXPECT_FALSE(finish.Enabled());
  EXPECT_EQ(CountHaptic(lp::HapticEvent::Success), 1u);
  finish.GetTransform().SetPosition(m[0]->GetTransform().Position());
  Step(2);
  EXPECT_EQ(CountHaptic(lp::HapticEvent::Success), 1u);
}

TEST_F(LipTest, MembersTrailTheirTargetOnlyWhilePlaying) {
  std::vector<Lip*> m = MakeChain(1);
  runnerTarget->GetTransform().SetPosition({3, 0, 10});
  gm->SetPhase(GamePhase::Prepare);
  const glm::vec3 before = m[0]->GetTransform().Position();
  Step(10);
  EXPECT_EQ(m[0]->GetTransform().Position(), before);
  gm->SetPhase(GamePhase::Play);
  Step();
  // One late tick moves 12/60 of the way toward the target plus Trans_Z along +z.
  const glm::vec3 aim(3, 0, 11);
  const glm::vec3 expected = before + (aim - before) * 0.2f;
  EXPECT_NEAR(m[0]->GetTransform().Position().x, expected.x, 1e-4);
  EXPECT_NEAR(m[0]->GetTransform().Position().z, expected.z, 1e-4);
  Step(120);
  EXPECT_NEAR(m[0]->GetTransform().Position().z, 11, 1e-3);
}

TEST(LipParabola, PeaksAtHalfwayAndLandsOnTheEnd) {
  const glm::vec3 a(0, 0, 0), b(2, -0.2f, 4);
  EXPECT_EQ(Lip::Parabola(a, b, 0.5f, 1), b);
  const glm::vec3 mid = Lip::Parabola(a, b, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(mid.y, -0.1f + 0.5f);
  // Past 1 the position is held at the end while the height term turns negative.
  const glm::vec3 over = Lip::Parabola(a, b, 0.5f, 1.2f);
  EXPECT_FLOAT_EQ(over.z, 4);
  EXPECT_LT(over.y, b.y);
}

}  // namespace
