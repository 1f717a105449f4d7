// The case transition: front member first, slot by slot, wrapping, one member per wait.
#include "finale/casetransani.h"

#include "FinaleFixture.h"

namespace {

class CaseTest : public ChainFixture {
 protected:
  casetransani* MakeCase(int slots) {
    lp::SceneObject* o = engine().CreateObject("Case");
    auto* c = o->AddComponent<casetransani>();
    for (int i = 0; i < slots; ++i) {
      lp::SceneObject* slot = engine().CreateObject("Slot" + std::to_string(i), &o->GetTransform());
      slot->GetTransform().SetLocalPosition({static_cast<float>(i), 0, 50});
      c->casetrans.push_back(slot);
    }
    return c;
  }
  // The slot a member sits in ("-" while it is still with the chain).
  static std::string SlotOf(Lip* lip) {
    lp::Transform* parent = lip->GetTransform().Parent();
    return parent && parent->Owner().Name().rfind("Slot", 0) == 0 ? parent->Owner().Name() : "-";
  }
};

TEST_F(CaseTest, FrontMemberFirstIntoTheSlotsInOrderWrappingOnePerFrame) {
  std::vector<Lip*> members = MakeChain(5);
  gm->SetPhase(GamePhase::GameOver);  // members stop following, as at the finish
  casetransani* packer = MakeCase(3);
  packer->translist(*model, 0);
  std::vector<std::vector<std::string>> frames;
  for (int f = 0; f < 6; ++f) {
    std::vector<std::string> row;
    for (Lip* m : members) row.push_back(SlotOf(m));
    frames.push_back(row);
    Step();
  }
  using Row = std::vector<std::string>;
  EXPECT_EQ(frames[0], (Row{"-", "-", "-", "-", "-"}));  // a pause of 0 still waits a frame
  EXPECT_EQ(frames[1], (Row{"-", "-", "-", "-", "Slot0"}));
  EXPECT_EQ(frames[2], (Row{"-", "-", "-", "Slot1", "Slot0"}));
  EXPECT_EQ(frames[3], (Row{"-", "-", "Slot2", "Slot1", "Slot0"}));
  EXPECT_EQ(frames[4], (Row{"-", "Slot0", "Slot2", "Slot1", "Slot0"}));
  EXPECT_EQ(frames[5], (Row{"Slot1", "Slot0", "Slot2", "Slot1", "Slot0"}));
  Step(20);  // each glides onto its slot
  EXPECT_NEAR(glm::length(members[4]->GetTransform().LocalPosition()), 0, 1e-4);
  EXPECT_EQ(packer->transNum, 2);
  EXPECT_EQ(packer->length, -1);
  EXPECT_EQ(model->Count(), 5);  // the members stay listed

  // A second run on the same case goes on with the next slot.
  Reset();
  members = MakeChain(2);
  gm->SetPhase(GamePhase::GameOver);
  packer = MakeCase(3);
  packer->transNum = 2;
  packer->translist(*model, 0);
  Step(3);
  EXPECT_EQ(SlotOf(members[1]), "Slot2");
  EXPECT_EQ(SlotOf(members[0]), "Slot0");
}

TEST_F(CaseTest, FinaleOneVariantLeavesTheHeadAndPausesFromTheSecondWaitOn) {
  std::vector<Lip*> members = MakeChain(4);
  gm->SetPhase(GamePhase::GameOver);
  casetransani* packer = MakeCase(6);
  const double start = engine().Now();
  packer->End1liptoendpos(*model, 0.1f);
  std::vector<double> movedAt(4, -1);
  for (int f = 0; f < 60; ++f) {
    Step();
    for (int i = 0; i < 4; ++i)
      if (movedAt[i] < 0 && SlotOf(members[i]) != "-") movedAt[i] = engine().Now() - start;
  }
  EXPECT_NEAR(movedAt[3], lp::test::kFrame, 1e-6);
  EXPECT_NEAR(movedAt[2], 2 * lp::test::kFrame, 1e-6);  // the first pause the fresh case used: 0
  EXPECT_NEAR(movedAt[1] - movedAt[2], 0.1, lp::test::kFrame + 1e-6);
  EXPECT_EQ(movedAt[0], -1);  // the head is never moved
  EXPECT_EQ(SlotOf(members[1]), "Slot2");

  Reset();
  members = MakeChain(1);
  gm->SetPhase(GamePhase::GameOver);
  MakeCase(2)->End1liptoendpos(*model, 0.1f);
  Step(30);
  EXPECT_EQ(SlotOf(members[0]), "-");
}

TEST_F(CaseTest, AListThatShrinksUnderARunEndsItAndNoSlotsIsReported) {
  std::vector<Lip*> members = MakeChain(4);
  gm->SetPhase(GamePhase::GameOver);
  casetransani* packer = MakeCase(3);
  packer->translist(*model, 0);
  Step();                    // the front member moved
  model->liplist.resize(1);  // the next index, 2, is no longer in the list
  Step(5);
  EXPECT_EQ(SlotOf(members[2]), "-");
  EXPECT_EQ(SlotOf(members[0]), "-");

  Reset();
  MakeChain(2);
  auto* empty = engine().CreateObject("EmptyCase")->AddComponent<casetransani>();
  empty->translist(*model, 0);
  Step(3);
  ASSERT_FALSE(log().Errors().empty());
  EXPECT_NE(log().Errors().back().find("no slots"), std::string::npos);
}

// The case holds the chain only weakly: a chain destroyed between two members ends the run
// instead of reading its freed list.
TEST_F(CaseTest, AChainDestroyedDuringARunEndsIt) {
  std::vector<Lip*> members = MakeChain(4);
  const lp::Weak<Lip> next = members[1];
  gm->SetPhase(GamePhase::GameOver);
  casetransani* packer = MakeCase(3);
  packer->End1liptoendpos(*model, 0.1f);
  Step(2);  // the two back members moved; the next waits 0.1 s
  ASSERT_EQ(SlotOf(members[2]), "Slot1");
  engine().Destroy(static_cast<lp::Component*>(model));  // the list goes, its members stay
  Step(30);
  EXPECT_FALSE(packer->trans);
  EXPECT_EQ(packer->length, 1) << "no member moved once the chain was gone";
  ASSERT_TRUE(next.Get());
  EXPECT_EQ(SlotOf(next.Get()), "-");
}

}  // namespace
