// Finish boxes: one lip per box, only lips, the bonus on the counter, and the last catch
// closing the run once and handing over to the heart finale on the game clock.
#include "finale/EndBox.h"

#include "FinaleFixture.h"
#include "chain/Obsboard.h"
#include "finale/End_Cube.h"
#include "finale/End_Heart.h"
#include "finale/casetransani.h"
#include "finale/endlipani.h"

namespace {

class EndBoxTest : public FinaleFixture {
 protected:
  EndBoxTest() { BuildFinish(); }

  void BuildFinish() {
    boxes.clear();
    endpos = Point("ChainEnd", {0, 0, 60});
    lp::SceneObject* caseObject = engine().CreateObject("Case");
    packer = caseObject->AddComponent<casetransani>();
    for (int i = 0; i < 3; ++i)
      packer->casetrans.push_back(engine().CreateObject("Slot", &caseObject->GetTransform()));
    // the heart finale with its seat for the view and a small tower
    lp::SceneObject* heartObject = Point("HeartFinale", {0, -0.3f, 80});
    heart = heartObject->AddComponent<End_Heart>();
    seat = engine().CreateObject("ViewSeat", &heartObject->GetTransform());
    lp::SceneObject* towerObject = Point("Tower", {0, 0.35f, 80});
    tower = towerObject->AddComponent<End_Cube>();
    tower->End_CubeNum = 20;
    tower->CubeParent = engine().CreateObject("Cubes", &towerObject->GetTransform());
    tower->color = {lp::Color::White()};
    heart->cubeparent = tower->CubeParent;
    heart->cubenum = tower;
    Point("HeartSmall", {0, 0, 78});
  }

  // A box at z with its own catch spot and next stop; armed at once.
  EndBox* AddBox(float z, int32_t bonus, float nextZ) {
    lp::SceneObject* o = Point("Box" + std::to_string(boxes.size()), {0, 0, z});
    auto* trigger = o->AddComponent<lp::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {1.4f, 2.5f, 1.4f};
    o->AddComponent<lp::Animator>();
    EndBox* box = o->AddComponent<EndBox>();
    box->Pos = engine().CreateObject("Pos", &o->GetTransform());
    box->modelPos = Point("ModelPos", {0, 0, nextZ});
    box->endpos = endpos;
    box->heartmove = heart;
    box->caseani = packer;
    box->heartnum = bonus;
    boxes.push_back(box);
    return box;
  }

  // Something with a trigger sphere and a rigid body, tagged as asked, put inside a box.
  lp::SceneObject* Visitor(const std::string& tag, float z) {
    lp::SceneObject* o = Point("Visitor_" + tag, {0, 0, z});
    o->SetTag(tag);
    o->AddComponent<lp::SphereCollider>()->isTrigger = true;
    o->AddComponent<lp::Rigidbody>()->useGravity = false;
    return o;
  }

  bool Armed(EndBox* box) const { return box->GetComponent<lp::Collider>()->Enabled(); }
  std::string Caught(EndBox* box) const {
    lp::Transform& spot = box->Pos->GetTransform();
    return spot.ChildCount() ? spot.GetChild(0)->Owner().Name() : "";
  }
  void Finish() {  // the chain reached the finish: members stop following
    gm->SetPhase(GamePhase::GameOver);
    sign->RecordLipNum();
  }

  std::vector<EndBox*> boxes;
  lp::SceneObject* endpos = nullptr;
  lp::SceneObject* seat = nullptr;
  casetransani* packer = nullptr;
  End_Heart* heart = nullptr;
  End_Cube* tower = nullptr;
};

TEST_F(EndBoxTest, OnlyALipIsCaughtAndEachBoxCatchesExactlyOne) {
  std::vector<Lip*> members = MakeChain(3);  // at z 2, 4, 6
  Finish();
  EndBox* box = AddBox(30, 2, 0);
  box->modelPos->GetTransform().SetPosition(chainObject->GetTransform().Position());
  Step();
  for (const char* tag : {G::Tag::LIPELSE, G::Tag::FINISH, G::Tag::END, ""}) {
    lp::SceneObject* other = Visitor(tag, 30);
    Step(2);
    EXPECT_TRUE(Armed(box)) << "a visitor tagged '" << tag << "' disarmed the box";
    EXPECT_EQ(Caught(box), "");
    lp::Destroy(other);
    Step();
  }
  EXPECT_EQ(model->Count(), 3);
  EXPECT_EQ(sign->toendnumber, 3);

  members[2]->GetTransform().SetPosition({0, 0, 30});  // the front lip walks in
  Step();
  EXPECT_FALSE(Armed(box));
  EXPECT_EQ(Caught(box), "M2");
  EXPECT_EQ(Names(), (std::vector<std::string>{"M0", "M1"}));
  EXPECT_FALSE(members[2]->Enabled());  // it no longer follows anything
  EXPECT_EQ(sign->toendnumber, 5);
  EXPECT_EQ(label->text, "5");
  EXPECT_EQ(box->GetComponent<lp::Animator>()->TriggerCount("good"), 1);

  members[1]->GetTransform().SetPosition({0, 0, 30});  // a second lip passes through
  Step(3);
  EXPECT_EQ(Caught(box), "M2");
  EXPECT_EQ(model->Count(), 2);
  EXPECT_EQ(sign->toendnumber, 5);
  Step(40);  // the caught lip shrank away inside the box
  EXPECT_EQ(members[2]->GetTransform().LocalScale(), glm::vec3(0));
}

TEST_F(EndBoxTest, BonusesAddUpAndTheChainIsPushedOnToEachNextStop) {
  MakeChain(4);
  Finish();
  const int32_t frozen = sign->toendnumber;
  // Three boxes caught by hand, in turn, while more lips remain: the chain moves to each
  // box's stop over 0.8 s and nothing closes.
  const int32_t bonus[] = {2, 3, 5};
  for (int i = 0; i < 3; ++i) {
    EndBox* box =
        AddBox(40.0f + 3 * static_cast<float>(i), bonus[i], 10.0f * static_cast<float>(i + 1));
    Lip* front = model->At(model->Count() - 1);
    const double start = engine().Now();
    box->lipPerform(&front->Owner());
    RunUntil(start, 0.4);
    EXPECT_GT(chainObject->GetTransform().Position().z, 0.0f);
    EXPECT_LT(chainObject->GetTransform().Position().z, 10.0f * static_cast<float>(i + 1) - 0.5f);
    RunUntil(start, 0.8);
    EXPECT_NEAR(chainObject->GetTransform().Position().z, 10.0f * static_cast<float>(i + 1), 1e-3);
    EXPECT_FALSE(box->finish);
  }
  EXPECT_EQ(sign->toendnumber, frozen + 10);
  EXPECT_EQ(label->text, std::to_string(frozen + 10));
  EXPECT_TRUE(rig->Enabled());
  boxes[0]->FinishPerform();  // a box that did not catch the last lip closes nothing
  Step(6);
  EXPECT_TRUE(rig->Enabled());
  EXPECT_FALSE(boxes[0]->finish);
  EXPECT_NEAR(chainObject->GetTransform().Position().z, 30, 1e-3);
}

// Lips ride with the chain after the finish, so a lip reaches a box only when a catch pushes it
// there. When the push leaves the remaining lips short of every box, the box that caught last
// closes the run, and the lips left ride past the other boxes to the end point.
TEST_F(EndBoxTest, ACatchAfterWhichNoLipReachesABoxClosesTheRun) {
  std::vector<Lip*> members = MakeChain(3);
  Finish();
  EndBox* caught = AddBox(40, 2, 10);  // the push stops the lips left at z 12 and 16
  EndBox* beyond = AddBox(25, 3, 30);  // on the way to the end point, out of the push's reach
  Step();
  const double start = engine().Now();
  // The middle member: the cut takes the front one off the list, but it stays under the chain.
  caught->lipPerform(&members[1]->Owner());
  RunUntil(start, 1.0);
  EXPECT_FALSE(caught->finish);  // still waiting for a lip to reach a box
  EXPECT_TRUE(rig->Enabled());
  RunUntil(start, 1.2);
  EXPECT_TRUE(caught->finish);
  ASSERT_GT(RunToHandOver(20), 0);
  EXPECT_NEAR(chainObject->GetTransform().Position().z, 60, 1e-3);
  EXPECT_EQ(Caught(beyond), "");
  EXPECT_FALSE(beyond->finish);
  for (Lip* left : {members[0], members[2]})
    EXPECT_EQ(left->GetTransform().Parent(), &chainObject->GetTransform());
  const uint64_t before = FinaleReport::Revision();
  Step(600);
  EXPECT_EQ(FinaleReport::Revision(), before);  // handed over once
}

TEST_F(EndBoxTest, LastLipUnderTheChainClosesTheRunOnceOnTheGameClock) {
  // Lip components under the chain decide, inactive ones included.
  struct Case {
    int members;
    bool hideOne;  // one more member under the chain, inactive and unlisted
    bool finishes;
  };
  for (const Case& c : {Case{1, false, true}, Case{1, true, false}, Case{2, false, false}}) {
    SCOPED_TRACE(std::to_string(c.members) + (c.hideOne ? " + hidden" : ""));
    ResetFinale();
    BuildFinish();
    MakeChain(c.members);
    if (c.hideOne) {
      Lip* hidden = MakeLip("Hidden", G::Tag::LIP, {0, 0, 9}, &chainObject->GetTransform());
      hidden->Owner().SetActive(false);
    }
    Finish();
    EndBox* box = AddBox(30, 2, 5);
    box->lipPerform(&model->At(model->Count() - 1)->Owner());
    EXPECT_EQ(box->finish, c.finishes);
  }

  // The closing catch of a chain of one: the chain's last move goes to endpos, arriving 1 s
  // after the catch; then the rig stops and the companion boards; 1.5 s later the climb starts
  // and the view glides into the finale's first child.
  ResetFinale();
  BuildFinish();
  MakeChain(1);
  Finish();
  EndBox* last = AddBox(30, 4, 5);
  Step();  // the boxes and the tower start
  const double start = engine().Now();
  last->lipPerform(&model->At(0)->Owner());
  EXPECT_TRUE(last->finish);
  for (lp::SceneObject* slot : {packer->casetrans[0].Get()})
    EXPECT_EQ(slot->GetTransform().ChildCount(), 0);  // under two lips listed: no case
  RunUntil(start, 0.95);
  EXPECT_TRUE(rig->Enabled());
  EXPECT_LT(chainObject->GetTransform().Position().z, 60);
  RunUntil(start, 1.0 + lp::test::kFrame);
  EXPECT_NEAR(chainObject->GetTransform().Position().z, 60, 1e-3);
  EXPECT_FALSE(rig->Enabled());
  EXPECT_EQ(companion->GetTransform().Parent()->Owner().Name(), "HeartSmall");
  RunUntil(start, 2.45);
  EXPECT_EQ(cameraRoot->GetTransform().Parent(), &elastic->GetTransform());
  EXPECT_FLOAT_EQ(heart->GetTransform().Position().y, -0.3f);
  RunUntil(start, 2.5 + lp::test::kFrame);
  EXPECT_EQ(cameraRoot->GetTransform().Parent(), &seat->GetTransform());
  RunUntil(start, 3.6);
  EXPECT_NEAR(glm::length(cameraRoot->GetTransform().LocalPosition()), 0, 1e-3);
  EXPECT_GT(heart->GetTransform().Position().y, -0.3f);  // climbing
  const uint64_t before = FinaleReport::Revision();
  ASSERT_GT(RunToHandOver(20), 0);
  EXPECT_NEAR(engine().Now() - start, 8.0, 2 * lp::test::kFrame);  // 2.5 s + 5.5 s
  Step(600);
  EXPECT_EQ(FinaleReport::Revision(), before + 1);             // handed over once
  EXPECT_EQ(ui->lastReward, std::optional<std::string>("5"));  // 1 heart + the box's 4
}

// The push from box to box carries the chain's tail back over the last stretch of road; a knife
// there must not cut the chain the boxes are counting.
TEST_F(EndBoxTest, AHazardNearTheLineLeavesTheFinishedChainAlone) {
  std::vector<Lip*> members = MakeChain(3);
  lp::SceneObject* knife = Point("Knife", {0, 0, 20});
  knife->SetTag("knife");
  knife->AddComponent<lp::BoxCollider>()->isTrigger = true;
  knife->AddComponent<Obsboard>();
  Finish();
  members[0]->GetTransform().SetPosition({0, 0, 20});
  Step(3);
  EXPECT_EQ(model->Count(), 3);
  EXPECT_TRUE(haptics.events.empty());
}

TEST_F(EndBoxTest, ClosingWithTwoListedLipsPacksThemIntoTheCase) {
  std::vector<Lip*> members = MakeChain(3);
  Finish();
  EndBox* box = AddBox(30, 1, 5);
  box->finish = true;  // as if the last lip under the chain was caught
  box->FinishPerform();
  Step(4);
  EXPECT_EQ(members[2]->GetTransform().Parent(), &packer->casetrans[0]->GetTransform());
  EXPECT_EQ(members[1]->GetTransform().Parent(), &packer->casetrans[1]->GetTransform());
  EXPECT_EQ(members[0]->GetTransform().Parent(), &packer->casetrans[2]->GetTransform());
}

TEST_F(EndBoxTest, LipColourFadeRunsOneSecondAndIgnoresARestartMeanwhile) {
  auto* fade = engine().CreateObject("Fade")->AddComponent<endlipani>();
  fade->lipm = std::make_shared<lp::Material>("lip");
  auto* effect = engine().CreateObject("Hearts")->AddComponent<lp::ParticleSystem>();
  fade->heart = effect;
  const double start = engine().Now();
  fade->lipshow();
  RunUntil(start, 0.5);
  const float half = fade->lipm->GetFloat("_LipColorchange", -1);
  EXPECT_NEAR(half, 0.5f, 0.02f);
  fade->lipshow();  // no restart
  RunUntil(start, 0.9);
  EXPECT_LT(fade->lipm->GetFloat("_LipColorchange", -1), half);
  RunUntil(start, 1.0 + lp::test::kFrame);
  EXPECT_EQ(fade->lipm->GetFloat("_LipColorchange", -1), 0.0f);
  EXPECT_FALSE(fade->isstart);
  fade->lipshow();
  Step();
  EXPECT_GT(fade->lipm->GetFloat("_LipColorchange", -1), 0.95f);
  fade->heartEffectShow();
  fade->heartEffectShow();
  EXPECT_TRUE(effect->IsPlaying());
  EXPECT_EQ(effect->PlayCount(), 2);
}

}  // namespace
