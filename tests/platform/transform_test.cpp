// Transform math: world/local round trips under turned and scaled parents, re-parenting with and
// without keeping the world pose, look-at, and Euler angles.
#include "platform/transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "support/engine_fixture.h"

namespace {

using lp::SceneObject;
using lp::Transform;

constexpr float kTolerance = 1e-4f;

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = kTolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

void ExpectSameRotation(const glm::quat& a, const glm::quat& b) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);  // q and -q are the same turn
}

class TransformTest : public lp::test::EngineFixture {
 protected:
  // A parent turned about two axes and scaled (uniformly, so world poses are exact), under a
  // grandparent that is also moved and turned.
  TransformTest() {
    SceneObject* grand = engine().CreateObject("Grand");
    grand->GetTransform().SetPosition({10, 0, -5});
    grand->GetTransform().SetEulerAngles({0, 30, 0});
    SceneObject* p = engine().CreateObject("Parent", &grand->GetTransform());
    p->GetTransform().SetLocalPosition({1, 2, 3});
    p->GetTransform().SetLocalEulerAngles({20, 70, 10});
    p->GetTransform().SetLocalScale(glm::vec3(2.0f));
    parent = &p->GetTransform();
    child = &engine().CreateObject("Child", parent)->GetTransform();
    loose = &engine().CreateObject("Loose")->GetTransform();
  }
  Transform* parent;
  Transform* child;
  Transform* loose;
};

TEST_F(TransformTest, WorldAndLocalRoundTripUnderTurnedScaledParents) {
  const glm::vec3 world(3.5f, -1.0f, 12.0f);
  const glm::quat worldRotation = lp::QuatFromEuler({15, 200, -30});
  child->SetPosition(world);
  child->SetRotation(worldRotation);
  ExpectNear(child->Position(), world);
  ExpectSameRotation(child->Rotation(), worldRotation);
  // Local values really are relative to the parent.
  ExpectNear(parent->TransformPoint(child->LocalPosition()), world);
  ExpectNear(child->InverseTransformPoint(world), glm::vec3(0.0f));
  ExpectNear(child->LossyScale(), glm::vec3(2.0f));
  const glm::vec3 point(0.3f, 4.0f, -2.0f);
  ExpectNear(child->InverseTransformPoint(child->TransformPoint(point)), point);
  ExpectNear(child->Forward(), worldRotation * glm::vec3(0, 0, 1));

  // Moving the parent moves the child's world pose (cached matrices are refreshed).
  const glm::vec3 before = child->Position();
  parent->SetLocalPosition(parent->LocalPosition() + glm::vec3(0, 1, 0));
  EXPECT_GT(glm::length(child->Position() - before), 0.5f);
  ExpectNear(parent->TransformPoint(child->LocalPosition()), child->Position());
}

// A move of a transform whose world matrix is up to date takes a shortcut (only the translation
// is worked out again); it must give the very bits a full recompute gives, and still move what
// hangs below.
TEST_F(TransformTest, MovingAnUpToDateTransformGivesTheBitsOfAFullRecompute) {
  Transform* grandchild = &engine().CreateObject("Grandchild", child)->GetTransform();
  grandchild->SetLocalPosition({0.25f, -1, 2});
  for (Transform* moved : {loose, parent, child}) {
    SCOPED_TRACE(moved->Owner().Name());
    moved->LocalToWorldMatrix();
    grandchild->LocalToWorldMatrix();  // everything up to date: the shortcut is taken
    const glm::vec3 below = grandchild->Position();
    moved->SetLocalPosition(moved->LocalPosition() + glm::vec3(0.1f, 3.3f, -7.7f));
    const glm::mat4 shortcut = moved->LocalToWorldMatrix();
    moved->SetLocalScale(moved->LocalScale());  // the full recompute
    EXPECT_EQ(moved->LocalToWorldMatrix(), shortcut);
    if (moved != loose) {
      EXPECT_GT(glm::length(grandchild->Position() - below), 1.0f);
    }
  }
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOnlyWhenAsked) {
  loose->SetPosition({4, 5, 6});
  loose->SetEulerAngles({0, 90, 0});
  loose->SetLocalScale(glm::vec3(3.0f));
  const glm::vec3 position = loose->Position();
  const glm::quat rotation = loose->Rotation();

  loose->SetParent(parent, /*worldPositionStays=*/true);
  EXPECT_EQ(loose->Parent(), parent);
  ExpectNear(loose->Position(), position);
  ExpectSameRotation(loose->Rotation(), rotation);
  ExpectNear(loose->LossyScale(), glm::vec3(3.0f));
  EXPECT_EQ(engine().Roots().size(), 1u);  // only the grandparent is a root now

  loose->SetParent(nullptr, true);
  ExpectNear(loose->Position(), position);
  ExpectSameRotation(loose->Rotation(), rotation);

  // Not keeping it: the local pose carries over and the world pose follows the new parent.
  const glm::vec3 local = loose->LocalPosition();
  loose->SetParent(parent, /*worldPositionStays=*/false);
  ExpectNear(loose->LocalPosition(), local);
  ExpectNear(loose->Position(), parent->TransformPoint(local));
  ExpectNear(loose->LossyScale(), glm::vec3(6.0f));

  // A cycle is refused with a log line and changes nothing.
  parent->SetParent(loose);
  EXPECT_NE(parent->Parent(), loose);
  EXPECT_EQ(log().Errors().size(), 1u);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTargetAndKeepsUpRight) {
  const glm::vec3 targets[] = {{0, 0, 10}, {5, 0, 0}, {-3, 4, -8}, {0, -2, 0.001f}};
  for (const glm::vec3& target : targets) {
    SCOPED_TRACE(testing::Message() << target.x << "," << target.y << "," << target.z);
    for (Transform* t : {loose, child}) {
      t->SetPosition({1, 1, 1});
      t->LookAt(target);
      ExpectNear(t->Forward(), glm::normalize(target - glm::vec3(1)));
      EXPECT_NEAR(glm::dot(t->Right(), glm::vec3(0, 1, 0)), 0.0f, kTolerance);  // no roll
      EXPECT_GT(t->Up().y, 0.0f);
    }
  }
  // Looking at its own position keeps the pose.
  const glm::quat kept = loose->Rotation();
  loose->LookAt(loose->Position());
  ExpectSameRotation(loose->Rotation(), kept);
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
  const glm::vec3 angles[] = {{0, 180, 0}, {20, 0, 0},   {5, 0, 0},    {0, 0, 0},
                              {0, 90, 0},  {0, 270, 0},  {350, 10, 0}, {30, 45, 60},
                              {0, 0, 90},  {10, 200, 5}, {340, 180, 0}};
  for (const glm::vec3& a : angles) {
    SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
    loose->SetEulerAngles(a);
    ExpectNear(loose->EulerAngles(), a, 1e-3f);
    ExpectSameRotation(lp::QuatFromEuler(loose->EulerAngles()), lp::QuatFromEuler(a));
  }
  // Angles come back in [0, 360).
  loose->SetEulerAngles({-20, -90, 0});
  ExpectNear(loose->EulerAngles(), {340, 270, 0}, 1e-3f);
  // Order z, then x, then y: a yaw turns the pitched forward vector.
  ExpectNear(lp::QuatFromEuler({90, 90, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
  ExpectNear(lp::QuatFromEuler({0, 90, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
}

TEST_F(TransformTest, FindWalksPathsOfNames) {
  SceneObject* model = engine().CreateObject("Model", child);
  engine().CreateObject("Hand", &model->GetTransform());
  Transform& grand = parent->Root();
  EXPECT_EQ(grand.Find("Parent/Child/Model/Hand")->Owner().Name(), "Hand");
  EXPECT_EQ(grand.Find("Parent/Nobody"), nullptr);
  EXPECT_EQ(grand.Find(""), &grand);
  EXPECT_TRUE(model->GetTransform().IsChildOf(grand));
  EXPECT_FALSE(loose->IsChildOf(grand));
}

}  // namespace
