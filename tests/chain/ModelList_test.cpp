// Chain list rules: cutting, taking single members, the name lookup, joining and the finish.
#include "chain/ModelList.h"

#include <gtest/gtest.h>

#include "chain/ChainFixture.h"
#include "chain/Lip.h"
#include "platform/animation.h"
#include "platform/random.h"
#include "runner/CameraManager.h"
#include "runner/SmallPlayer.h"

namespace {

using List = std::vector<std::string>;

class ModelListTest : public ChainFixture {};

TEST_F(ModelListTest, CutKnocksOffTheHitMemberAndEveryMemberInFront) {
  struct Case {
    const char* what;
    int hit;
    List kept;
  } cases[] = {
      {"front", 3, {"M0", "M1", "M2"}},
      {"middle", 1, {"M0"}},
      // A hit at the head is looked up as position 1, so the head survives.
      {"head", 0, {"M0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    std::vector<Lip*> m = MakeChain(4);
    model->upLip(m[static_cast<size_t>(c.hit)], true);
    EXPECT_EQ(Names(), c.kept);
    for (size_t i = c.kept.size(); i < m.size(); ++i) {
      EXPECT_EQ(m[i]->Owner().Tag(), G::Tag::LIPELSE) << m[i]->Name();
      EXPECT_FALSE(m[i]->startmove);
      EXPECT_EQ(m[i]->GetTransform().Parent(), &red->GetTransform());
      EXPECT_TRUE(m[i]->GetComponent<lp::Rigidbody>()->isKinematic);
      EXPECT_TRUE(m[i]->GetComponent<lp::Collider>()->Enabled());
    }
    // The counter was refreshed after every knocked-off lip had left the chain object.
    EXPECT_EQ(sign->heartnum, static_cast<int>(c.kept.size()));
    EXPECT_EQ(label->text, std::to_string(c.kept.size()));
  }
}

TEST_F(ModelListTest, CutOfALipOutsideTheChainKnocksOffOnlyThatLip) {
  std::vector<Lip*> m = MakeChain(3);
  Lip* stray = MakeLip("Stray", G::Tag::LIP, {5, 0, 0});
  model->upLip(stray, true);
  EXPECT_EQ(Names(), (List{"M0", "M1", "M2"}));
  EXPECT_EQ(stray->Owner().Tag(), G::Tag::LIPELSE);
}

// The hop lands 4 ahead, 0.2 lower and up to a unit sideways, toward the middle of the road: -x
// from the right half, +x from the left half and from the middle itself.
TEST_F(ModelListTest, KnockedOffMemberHopsFourUnitsAheadTowardTheMiddleAndSettles) {
  const struct {
    float x;
    float sideMin, sideMax;  // sideways step allowed
  } cases[] = {{0, 0, 1}, {2.5f, -1, 0}, {-2.5f, 0, 1}, {0.01f, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      Reset();
      lp::Random::InitState(seed);
      std::vector<Lip*> m = MakeChain(2);
      m[1]->GetTransform().SetPosition(m[1]->GetTransform().Position() + glm::vec3(c.x, 0, 0));
      const glm::vec3 start = m[1]->GetTransform().Position();
      model->upLip(m[1], true);
      Step(45);  // the 0.5 s hop and then some
      const glm::vec3 end = m[1]->GetTransform().Position();
      EXPECT_NEAR(end.z, start.z + 4, 1e-4);
      EXPECT_NEAR(end.y, start.y - 0.2f, 1e-4);
      EXPECT_GE(end.x - start.x, c.sideMin);
      EXPECT_LE(end.x - start.x, c.sideMax);
      EXPECT_NE(end.x, start.x) << "a step sideways, not straight ahead";
    }
  }
}

TEST_F(ModelListTest, PitupLipTakesOneMemberAndCutsByPosition) {
  struct Case {
    const char* what;
    int taken;
    bool pit;
    List kept;
    List knockedOff;
  } cases[] = {
      // Exactly one member after the taken one: it stays and keeps following the taken lip.
      {"hand, second from the front", 2, false, {"M0", "M1", "M3"}, {}},
      {"hand, index 1", 1, false, {"M0"}, {"M2", "M3"}},
      {"hand, head", 0, false, {"M1"}, {"M2", "M3"}},
      {"pit, front", 3, true, {"M0", "M1", "M2"}, {}},
      {"pit, second from the front", 2, true, {"M0", "M1", "M3"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    std::vector<Lip*> m = MakeChain(4);
    Lip* taken = m[static_cast<size_t>(c.taken)];
    // The hazard has already moved the lip off the chain object, as hands and pits do.
    taken->GetTransform().SetParent(nullptr, true);
    model->PitupLip(taken, c.pit);
    EXPECT_EQ(Names(), c.kept);
    EXPECT_FALSE(taken->startmove);
    EXPECT_EQ(taken->Owner().Tag(), G::Tag::LIP);
    for (const std::string& name : c.knockedOff) {
      lp::SceneObject* o = lp::FindObject(name);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->Tag(), G::Tag::LIPELSE) << name;
    }
    EXPECT_EQ(sign->heartnum, static_cast<int>(c.kept.size()));
  }
}

TEST_F(ModelListTest, GetRembernumReportsTheLastEqualNameAndNeverZeroForTheHead) {
  std::vector<Lip*> m = MakeChain(4);
  Lip* outsider = MakeLip("Nobody", G::Tag::LIPELSE, {9, 0, 0});
  Lip* twin = MakeLip("M1", G::Tag::LIPELSE, {9, 0, 9});
  const struct {
    const Lip* lip;
    int expected;
  } cases[] = {{m[0], 1}, {m[1], 1}, {m[2], 2}, {m[3], 3}, {outsider, 0}, {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(model->GetRembernum(c.lip), c.expected);
  // Names decide, not identity: a lip named like a member is found at that member.
  EXPECT_EQ(model->GetRembernum(twin), 1);
  m[3]->Owner().SetName("M2");
  EXPECT_EQ(model->GetRembernum(m[2]), 3);
}

TEST_F(ModelListTest, DuplicateNamesCutFromTheLaterMember) {
  std::vector<Lip*> m = MakeChain(4);
  m[2]->Owner().SetName("M1");
  model->upLip(m[1], true);
  EXPECT_EQ(Names(), (List{"M0", "M1"}));
  EXPECT_EQ(model->At(1), m[1]);
}

TEST_F(ModelListTest, LooseLipJoinsAsFrontFollowingTheLastMemberAndShowsPlusOne) {
  std::vector<Lip*> m = MakeChain(2);
  Lip* loose = MakeLip("Loose", G::Tag::LIPELSE, {20, 0, 20});
  Step();
  loose->OneHeartNum = 4;
  haptics.events.clear();
  // Put the loose lip on the front member; the next physics step reports the touch.
  loose->GetTransform().SetPosition(m[1]->GetTransform().Position());
  Step(2);
  EXPECT_EQ(Names(), (List{"M0", "M1", "Loose"}));
  EXPECT_EQ(loose->target.Get(), &m[1]->Owner());
  EXPECT_TRUE(loose->startmove);
  EXPECT_EQ(loose->Owner().Tag(), G::Tag::LIP);
  EXPECT_EQ(loose->GetTransform().Parent(), &chainObject->GetTransform());
  EXPECT_FALSE(loose->GetComponent<lp::Rigidbody>()->isKinematic);
  EXPECT_EQ(FloatLabels(), (List{"+1"}));
  EXPECT_EQ(sign->heartnum, 1 + 1 + 4);  // the joiner brings its own hearts, not the "+1"
  EXPECT_EQ(CountHaptic(lp::HapticEvent::LightImpact), 1u);
}

TEST_F(ModelListTest, KnockedOffMemberRejoinsWithItsHeartsAndFood) {
  std::vector<Lip*> m = MakeChain(2);
  Lip* front = m[1];
  front->HeartNumMath(5);
  lp::SceneObject* piece = lp::Instantiate("food/Bacon", &front->foodBody->GetTransform());
  ASSERT_NE(piece, nullptr);
  model->upLip(front, true);
  Step(40);  // the hop ends
  ASSERT_EQ(Names(), (List{"M0"}));
  EXPECT_EQ(sign->heartnum, 1);
  front->GetTransform().SetPosition(m[0]->GetTransform().Position());
  Step(2);
  EXPECT_EQ(Names(), (List{"M0", "M1"}));
  EXPECT_EQ(front->OneHeartNum, 6);
  EXPECT_EQ(sign->heartnum, 7);
  EXPECT_EQ(front->foodBody->GetTransform().ChildCount(), 2);
  EXPECT_EQ(front->target.Get(), &m[0]->Owner());
}

TEST_F(ModelListTest, BodyWaveRunsFromTheFrontToTheHead) {
  std::vector<Lip*> m = MakeChain(3);
  model->Perform();
  auto bodyScale = [&](int i) {
    return m[static_cast<size_t>(i)]->GetTransform().GetChild(0)->LocalScale().x;
  };
  Step(6);  // 0.1 s: the front is growing, the others wait
  EXPECT_GT(bodyScale(2), 1.05f);
  EXPECT_FLOAT_EQ(bodyScale(1), 1.0f);
  Step(12);  // 0.3 s: the wave has moved one member on
  EXPECT_GT(bodyScale(1), 1.05f);
  EXPECT_FLOAT_EQ(bodyScale(0), 1.0f);
  Step(60);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(bodyScale(i), 1.0f);
}

TEST_F(ModelListTest, BodyOfAMemberKnockedOffMidWaveShrinksBackAndTheWaveEnds) {
  std::vector<Lip*> m = MakeChain(3);
  auto bodyScale = [&](int i) {
    return m[static_cast<size_t>(i)]->GetTransform().GetChild(0)->LocalScale().x;
  };
  model->Perform();
  Step(6);  // the front member's body is growing
  ASSERT_GT(bodyScale(2), 1.05f);
  model->upLip(m[2], true);  // a board knocks the front member off mid-wave
  Step(30);
  EXPECT_FLOAT_EQ(bodyScale(2), 1.0f);  // not left inflated
  EXPECT_FLOAT_EQ(bodyScale(1), 1.0f);  // its index is past the end: the wave has ended
  EXPECT_FLOAT_EQ(bodyScale(0), 1.0f);
}

TEST_F(ModelListTest, FinishRunsTheFailingVariantOncePerInfectedMemberAndNeverTheWin) {
  lp::SceneObject* box = engine().CreateObject("Box");
  auto* boxAnimator = box->AddComponent<lp::Animator>();
  auto* partAnimator =
      engine().CreateObject("Part", &box->GetTransform())->AddComponent<lp::Animator>();
  lp::SceneObject* hidden = engine().CreateObject("Hidden", &box->GetTransform());
  auto* hiddenAnimator = hidden->AddComponent<lp::Animator>();
  hidden->SetActive(false);
  lp::SceneObject* companion = engine().CreateObject("Companion");
  auto* small = companion->AddComponent<SmallPlayer>();
  auto* companionAnimator = companion->AddComponent<lp::Animator>();
  small->InitSmallPlayer();
  gm->smallplayer = small;
  lp::SceneObject* end = engine().CreateObject("End");
  end->SetTag("end0");
  std::vector<Lip*> m = MakeChain(3);
  m[0]->isfail = true;
  m[2]->isfail = true;
  model->End_Perform(end);
  EXPECT_TRUE(model->isfail);
  EXPECT_EQ(boxAnimator->TriggerCount("bad"), 2);
  EXPECT_EQ(partAnimator->TriggerCount("bad"), 2);
  EXPECT_EQ(hiddenAnimator->TriggerCount("bad"), 0) << "only active animators play the failure";
  EXPECT_EQ(companionAnimator->TriggerCount("endf"), 2);
  EXPECT_EQ(log().Count("fail"), 2u);
  model->End_Perform(end);  // a second finish is ignored
  EXPECT_EQ(boxAnimator->TriggerCount("bad"), 2);
}

TEST_F(ModelListTest, WinningEnd0OpensTheCubeAndHangsCompanionAndCameraOnTheCounter) {
  lp::SceneObject* cube = engine().CreateObject("OneCube");
  auto* cubeCollider = cube->AddComponent<lp::BoxCollider>();
  cubeCollider->SetEnabled(false);
  auto* small = engine().CreateObject("Companion")->AddComponent<SmallPlayer>();
  gm->smallplayer = small;
  lp::SceneObject* elastic = engine().CreateObject("Elastic");
  lp::SceneObject* root = engine().CreateObject("Root", &elastic->GetTransform());
  lp::SceneObject* parent = engine().CreateObject("Parent", &root->GetTransform());
  auto* rig =
      engine().CreateObject("Camera", &parent->GetTransform())->AddComponent<CameraManager>();
  gm->cameramanager = rig;
  lp::SceneObject* end = engine().CreateObject("End");
  end->SetTag("end0");
  MakeChain(2);
  model->End_Perform(end);
  EXPECT_TRUE(cubeCollider->Enabled());
  EXPECT_EQ(small->GetTransform().Parent(), &sign->GetTransform());
  EXPECT_EQ(root->GetTransform().Parent(), &sign->GetTransform());
  EXPECT_FALSE(rig->isFollowTaget);
  EXPECT_EQ(log().Count("fail"), 0u);
}

TEST_F(ModelListTest, StraighteningSlidesEveryMemberToXZeroOnce) {
  std::vector<Lip*> m = MakeChain(2);
  gm->SetPhase(GamePhase::GameOver);  // as at the finish: members no longer follow
  m[0]->GetTransform().SetPosition({2, 0, 1});
  m[1]->GetTransform().SetPosition({-3, 0, 4});
  model->Xmoveto0();
  Step(10);
  EXPECT_FLOAT_EQ(m[0]->GetTransform().Position().x, 0);
  EXPECT_FLOAT_EQ(m[1]->GetTransform().Position().x, 0);
  EXPECT_FLOAT_EQ(m[1]->GetTransform().Position().z, 4);
  m[1]->GetTransform().SetPosition({-3, 0, 4});
  model->Xmoveto0();
  Step(10);
  EXPECT_FLOAT_EQ(m[1]->GetTransform().Position().x, -3);
}

}  // namespace
