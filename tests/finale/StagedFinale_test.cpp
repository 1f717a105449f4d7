// The two staged finales reached from the finish, and every failing finish: timings on the game
// clock, the walk, the case, the head lip's hold, the triggers and the hand-over; a chain that
// arrives infected ends in the fail screen and never in the win hand-over.
#include "FinaleFixture.h"
#include "finale/End_1.h"
#include "finale/End_2.h"
#include "finale/casetransani.h"

namespace {

class StagedFinaleTest : public FinaleFixture {
 protected:
  // Stage/Entry/Arch/Finish/End: the finale sits on the fourth ancestor of the finish's child.
  lp::SceneObject* BuildStage(const char* kind) {
    lp::SceneObject* stage = Point("Stage", {0, 0, 40});
    lp::SceneObject* entry = engine().CreateObject("Entry", &stage->GetTransform());
    lp::SceneObject* arch = engine().CreateObject("Arch", &entry->GetTransform());
    lp::SceneObject* finish = engine().CreateObject("Finish", &arch->GetTransform());
    finish->SetTag(G::Tag::FINISH);
    end = engine().CreateObject("End", &finish->GetTransform());
    end->SetTag(kind);
    girl = Point("EndGirl", {0, 0, 56})->AddComponent<lp::Animator>();
    hand = engine().CreateObject("HandPos", &girl->GetTransform());
    hand->GetTransform().SetLocalPosition({-0.6f, 1.3f, 0.5f});
    effect = Point("Effect", {0, 2, 55});
    effect->SetActive(false);
    Point("Box", {9, 0, 40})->AddComponent<lp::Animator>();  // the finish box model
    return stage;
  }
  End_1* AddFinaleOne(lp::SceneObject* stage) {
    End_1* f = stage->AddComponent<End_1>();
    f->listpos = Point("ListPos", {0, 0, 44});
    f->endpos = Point("EndPos", {-1.3f, 0, 53});
    f->lipendpos = Point("LipEndPos", {1.2f, 0, 50});
    lp::SceneObject* caseObject = Point("Case", {3, 0, 53});
    auto* packer = caseObject->AddComponent<casetransani>();
    for (int i = 0; i < 6; ++i)
      packer->casetrans.push_back(engine().CreateObject("Slot", &caseObject->GetTransform()));
    f->caseani = packer;
    SetStagePoints(*f);
    return f;
  }
  End_2* AddFinaleTwo(lp::SceneObject* stage) {
    End_2* f = stage->AddComponent<End_2>();
    f->endpos = Point("EndPos", {-1.3f, 0, 53});
    SetStagePoints(*f);
    return f;
  }
  template <class Finale>
  void SetStagePoints(Finale& f) {
    f.endgirlani = girl;
    f.camerapos = Point("CameraNear", {0, 2.4f, 48});
    f.cameraposF = Point("CameraFar", {0, 5, 41});
    f.effect = effect;
    f.handpos = hand;
  }
  bool InCase(Lip* lip) const {
    lp::Transform* parent = lip->GetTransform().Parent();
    return parent && parent->Owner().Name() == "Slot";
  }

  lp::SceneObject* end = nullptr;
  lp::Animator* girl = nullptr;
  lp::SceneObject* hand = nullptr;
  lp::SceneObject* effect = nullptr;
};

TEST_F(StagedFinaleTest, FinaleOneOpensTheWinScreenAtNTimesATenthPlus8Point2Seconds) {
  for (int n : {1, 3}) {
    SCOPED_TRACE(std::to_string(n) + " lips");
    ResetFinale();
    End_1* finale = AddFinaleOne(BuildStage("end1"));
    std::vector<Lip*> members = MakeChain(n);
    const double start = engine().Now();
    gm->GameEnd(end);                                       // the chain reaches the finish
    EXPECT_FALSE(rig->isFollowTaget);                       // the far framing starts at once
    RunUntil(start, 0.1 * n + 2.0 + 2 * lp::test::kFrame);  // both legs of the walk are done
    EXPECT_NEAR(glm::distance(companion->GetTransform().Position(),
                              finale->endpos->GetTransform().Position()),
                0, 1e-3);
    EXPECT_EQ(girl->TriggerCount("win"), 1);
    EXPECT_EQ(companionAni->TriggerCount("end1win"), 1);
    for (int i = 1; i < n; ++i) EXPECT_TRUE(InCase(members[i])) << i;
    EXPECT_FALSE(InCase(members[0]));
    RunUntil(start, 0.1 * n + 2.3 + 2 * lp::test::kFrame);  // the head lip is in the hand
    EXPECT_EQ(members[0]->GetTransform().Parent(), &hand->GetTransform());
    EXPECT_NEAR(members[0]->GetTransform().LocalPosition().x, -0.0395f, 1e-5);
    EXPECT_NEAR(companion->GetTransform().LocalEulerAngles().y, 180, 0.01);
    RunToHandOver(20);
    EXPECT_NEAR(FinaleReport::Current().at - start, 0.1 * n + 8.2, 2 * lp::test::kFrame);
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_EQ(ui->lastReward, std::optional<std::string>("100"));
    EXPECT_EQ(FinaleReport::Current().kind, "end1");
  }
}

TEST_F(StagedFinaleTest, FinaleOneWithAnEmptyChainOnlyFramesTheStage) {
  End_1* finale = AddFinaleOne(BuildStage("end1"));
  finale->endshow(end);
  Step(900);
  EXPECT_FALSE(rig->isFollowTaget);
  EXPECT_NEAR(glm::distance(cameraRoot->GetTransform().Position(),
                            finale->cameraposF->GetTransform().Position()),
              0, 1e-3);
  EXPECT_EQ(girl->TriggerCount("win"), 0);
  EXPECT_EQ(companionAni->TriggerCount("end1win"), 0);
  EXPECT_FALSE(ui->lastReward);
}

TEST_F(StagedFinaleTest, FinaleTwoHidesTheLipsFrontFirstAndOpensAtNTimesATenthPlus7Point2) {
  for (int n : {0, 1, 3}) {
    SCOPED_TRACE(std::to_string(n) + " lips");
    ResetFinale();
    End_2* finale = AddFinaleTwo(BuildStage("end2"));
    std::vector<Lip*> members = MakeChain(n);
    const double start = engine().Now();
    if (n == 0)
      finale->endshow(end);  // an empty chain never reaches a finale from the finish
    else
      gm->GameEnd(end);
    std::vector<double> hiddenAt(static_cast<size_t>(n), -1);
    const double walk = 0.1 * n + 1;
    while (engine().Now() - start < walk + 0.6) {
      Step();
      for (int i = 0; i < n; ++i)
        if (hiddenAt[i] < 0 && !members[i]->Owner().ActiveSelf())
          hiddenAt[i] = engine().Now() - start;
      if (engine().Now() - start < walk - 1e-6) {
        EXPECT_EQ(companionAni->TriggerCount("end2show"), 0);
      }
    }
    EXPECT_EQ(companionAni->TriggerCount("end2win"), 1);
    EXPECT_EQ(companionAni->TriggerCount("end2show"), 1);
    EXPECT_EQ(girl->TriggerCount("win"), 1);
    EXPECT_NEAR(glm::distance(companion->GetTransform().Position(),
                              finale->endpos->GetTransform().Position()),
                0, 1e-3);
    if (n == 3) {
      EXPECT_NEAR(hiddenAt[2], 0.1, 2 * lp::test::kFrame);
      EXPECT_NEAR(hiddenAt[1], 0.2, 2 * lp::test::kFrame);
      EXPECT_NEAR(hiddenAt[0], 1.8, 2 * lp::test::kFrame);
      EXPECT_EQ(members[0]->GetTransform().Parent(), &hand->GetTransform());
    }
    if (n == 1) {  // nothing vanishes during the walk; the head is hidden after the turn
      EXPECT_NEAR(hiddenAt[0], 1.6, 2 * lp::test::kFrame);
    }
    RunToHandOver(20);
    EXPECT_NEAR(FinaleReport::Current().at - start, 0.1 * n + 7.2, 2 * lp::test::kFrame);
    EXPECT_EQ(ui->lastReward, std::optional<std::string>("100"));
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_EQ(model->Count(), n);  // hidden lips stay listed
  }
}

// Whichever members are infected, the finish runs only the failing ending: a clean last member
// must not start the winning finale as well.
TEST_F(StagedFinaleTest, AnInfectedChainFailsEveryKindOfFinishAndNeverWins) {
  const std::vector<std::vector<int>> infectedSets = {{0, 2}, {1}, {0}};
  for (const char* kind : {"end0", "end1", "end2"}) {
    for (const std::vector<int>& infected : infectedSets) {
      SCOPED_TRACE(std::string(kind) + ", " + std::to_string(infected.size()) +
                   " infected from member " + std::to_string(infected[0]));
      ResetFinale();
      lp::SceneObject* stage = BuildStage(kind);
      if (std::string(kind) == "end1") AddFinaleOne(stage);
      if (std::string(kind) == "end2") AddFinaleTwo(stage);
      std::vector<Lip*> members = MakeChain(3);
      for (int i : infected) members[i]->isfail = true;
      const int fails = static_cast<int>(infected.size());
      const uint64_t before = FinaleReport::Revision();
      gm->GameEnd(end);
      EXPECT_EQ(FinaleReport::Revision(), before + 1);  // one fail hand-over for the finish
      EXPECT_EQ(gm->gp, GamePhase::GameOver);
      EXPECT_EQ(ui->failCalls, fails);  // once per infected member
      EXPECT_EQ(companionAni->TriggerCount("endf"), fails);
      EXPECT_TRUE(FinaleReport::Current().handedOver);
      EXPECT_FALSE(FinaleReport::Current().win);
      EXPECT_EQ(FinaleReport::Current().kind, kind);
      if (std::string(kind) == "end0") {
        lp::Animator* box = lp::FindObject("Box")->GetComponent<lp::Animator>();
        EXPECT_EQ(box->TriggerCount("bad"), fails);
      } else {
        EXPECT_EQ(girl->TriggerCount("fail"), fails);
        EXPECT_FALSE(rig->isFollowTaget);
      }
      Step(900);  // long past any win hand-over
      EXPECT_FALSE(ui->lastReward);
      EXPECT_EQ(FinaleReport::Revision(), before + 1);
      EXPECT_EQ(girl->TriggerCount("win"), 0);
      EXPECT_EQ(companionAni->TriggerCount("end1win") + companionAni->TriggerCount("end2win"), 0)
          << "the winning finale started as well";
    }
  }
}

// No finale on the fourth ancestor, or one staging the other kind of finish: the finish plays
// no show (the other kind's would walk the chain to the wrong stage) and says so.
TEST_F(StagedFinaleTest, AFinishWithoutItsFinaleSaysSo) {
  const struct {
    const char* kind;
    bool finaleTwo;  // End_2 on the ancestor instead of nothing
  } cases[] = {{"end1", false}, {"end1", true}, {"end2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.finaleTwo ? " with finale two" : " alone"));
    ResetFinale();
    lp::SceneObject* stage = BuildStage(c.kind);
    End_2* other = c.finaleTwo ? AddFinaleTwo(stage) : nullptr;
    MakeChain(2);
    log().Clear();
    gm->GameEnd(end);
    ASSERT_FALSE(log().Errors().empty());
    EXPECT_NE(log().Errors().front().find("fourth ancestor"), std::string::npos);
    Step(600);
    if (other) {
      EXPECT_FALSE(ui->lastReward) << "finale two never ran";
    }
  }
}

}  // namespace
