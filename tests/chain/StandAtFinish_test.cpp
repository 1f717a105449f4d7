// The finales move the chain's scene object to their own points and the members ride along, so
// on every track the object must stand the same distance past the finish, wherever that is.
#include <gtest/gtest.h>

#include "chain/ChainFixture.h"

namespace {

class StandAtFinishTest : public ChainFixture {};

TEST_F(StandAtFinishTest, ChainObjectStandsPastTheFinishAndMembersStayWhereTheyAre) {
  for (const float finishZ : {95.0f, 221.5f, 12.0f}) {
    SCOPED_TRACE(finishZ);
    Reset();
    chainObject->GetTransform().SetPosition({0, 0, 97});
    const std::vector<Lip*> members = MakeChain(3);
    std::vector<glm::vec3> before;
    for (Lip* lip : members) before.push_back(lip->GetTransform().Position());
    lp::SceneObject* finish = engine().CreateObject("Finish");
    finish->GetTransform().SetPosition({0.5f, 0, finishZ});

    model->StandAtFinish(*finish);

    const glm::vec3 seat = chainObject->GetTransform().Position();
    EXPECT_FLOAT_EQ(seat.z, finishZ + ModelList::kAheadOfFinish);
    EXPECT_FLOAT_EQ(seat.x, 0);  // only along the track: the finales' points are at x 0
    for (size_t i = 0; i < members.size(); ++i) {
      const glm::vec3 now = members[i]->GetTransform().Position();
      EXPECT_NEAR(now.x, before[i].x, 1e-4f);
      EXPECT_NEAR(now.z, before[i].z, 1e-4f);
    }
  }
}

}  // namespace
