// The end girl's character: every part is a sound mesh, the right hand reaches the hold point,
// and dressing a figure swaps its simple parts for the character while the hold point stays.
#include "finale/EndGirlModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "platform/rendering.h"
#include "support/engine_fixture.h"

namespace {

void ExpectSound(const lp::MeshData& m, const char* part) {
  SCOPED_TRACE(part);
  ASSERT_GT(m.TriangleCount(), 0u);
  ASSERT_EQ(m.normals.size(), m.positions.size());
  for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
  for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
  // Triangles face out: the summed normals of a closed part point nowhere in particular, so
  // check each triangle's winding against its vertices' normals instead.
  size_t agree = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    c = m.positions[m.indices[t + 2]];
    const glm::vec3 face = glm::cross(b - a, c - a);
    if (glm::dot(face, m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] +
                           m.normals[m.indices[t + 2]]) >= 0)
      ++agree;
  }
  EXPECT_GE(agree, m.TriangleCount() * 95 / 100) << "triangles wound inwards";
}

TEST(EndGirlModel, EveryPartIsASoundMeshAndTheHandReachesTheHoldPoint) {
  const glm::vec3 hand(-0.62f, 1.35f, 0.55f);
  const EndGirlMeshes g = BuildEndGirl(hand);
  const std::pair<const lp::MeshData*, const char*> parts[] = {
      {&g.dress, "dress"},   {&g.skin, "skin"},   {&g.hair, "hair"},   {&g.eyes, "eyes"},
      {&g.pupils, "pupils"}, {&g.mouth, "mouth"}, {&g.shoes, "shoes"}, {&g.cheeks, "cheeks"}};
  for (const auto& [mesh, name] : parts) ExpectSound(*mesh, name);
  float nearest = 1e9f;
  for (const glm::vec3& p : g.skin.positions) nearest = std::min(nearest, glm::distance(p, hand));
  EXPECT_LT(nearest, 0.1f) << "the right hand holds the lip where the finale puts it";
  // Feet on the floor, head at a girl's height, the face on the front (+z).
  float low = 1e9f, high = -1e9f;
  for (const glm::vec3& p : g.shoes.positions) low = std::min(low, p.y);
  for (const glm::vec3& p : g.hair.positions) high = std::max(high, p.y);
  EXPECT_NEAR(low, 0.0f, 0.05f);
  EXPECT_GT(high, 2.3f);
  for (const glm::vec3& p : g.eyes.positions) EXPECT_GT(p.z, 0.2f);
}

class DressEndGirlTest : public lp::test::EngineFixture {};

TEST_F(DressEndGirlTest, TheSimplePartsGiveWayAndTheHoldPointStays) {
  lp::SceneObject* figure = engine().CreateObject("Figure");
  for (const char* name : {"Body", "Head", "Hair", "EyeL", "EyeR", "Mouth", "ArmR"}) {
    lp::SceneObject* part = engine().CreateObject(name, &figure->GetTransform());
    part->AddComponent<lp::MeshRenderer>()->material = std::make_shared<lp::Material>(name);
  }
  lp::SceneObject* hold = engine().CreateObject("HandPos", &figure->GetTransform());
  DressEndGirl(*figure);
  int shown = 0;
  for (lp::Transform* child : figure->GetTransform().Children()) {
    const std::string name = child->Owner().Name();
    if (name.rfind("Girl_", 0) == 0) {
      ++shown;
      EXPECT_TRUE(child->Owner().ActiveSelf());
      EXPECT_GT(child->Owner().GetComponent<lp::MeshFilter>()->mesh->TriangleCount(), 0u);
    } else if (&child->Owner() != hold) {
      EXPECT_FALSE(child->Owner().ActiveSelf()) << name << " still shows";
    }
  }
  EXPECT_EQ(shown, 6) << "one mesh per material";
  EXPECT_TRUE(hold->ActiveSelf());
  // The dress takes the body's material, the skin the head's.
  EXPECT_NE(lp::FindObject("Girl_Body"), nullptr);
  EXPECT_NE(lp::FindObject("Girl_Head"), nullptr);
}

TEST_F(DressEndGirlTest, AFigureMissingAPartKeepsItsSimpleLookAndSaysSo) {
  lp::SceneObject* figure = engine().CreateObject("Figure");
  lp::SceneObject* body = engine().CreateObject("Body", &figure->GetTransform());
  DressEndGirl(*figure);
  EXPECT_TRUE(body->ActiveSelf());
  EXPECT_EQ(figure->GetTransform().ChildCount(), 1);
  EXPECT_TRUE(log().Contains("has no part 'Head'"));
}

}  // namespace
