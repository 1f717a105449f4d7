// The engine's shapes: every one well formed (indices in range, unit normals, uvs in [0, 1], each
// triangle facing the way its vertices' normals say), sized shapes as big as asked, stretched
// ones stretched, unknown names refused, appended parts moved and kept facing out.
#include "platform/shapes.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "platform/primitives.h"
#include "support/mesh_checks.h"

namespace lp {
namespace {

struct Bounds {
  glm::vec3 min{1e9f}, max{-1e9f};
};

Bounds BoundsOf(const MeshData& m) {
  Bounds b;
  for (const glm::vec3& p : m.positions) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

TEST(Shapes, EveryNamedShapeIsWellFormed) {
  const char* names[] = {"roundbox", "poolrim", "bolts", "blade", "arch",
                         "pit",      "disc",    "torus", "dome"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::optional<MeshData> m = MakeShape(name, {2, 1.5f, 0.5f}, 12);
    ASSERT_TRUE(m.has_value());
    ExpectWellFormed(*m);
  }
}

TEST(Shapes, SizedShapesSpanTheirSize) {
  struct Case {
    const char* name;
    glm::vec3 size;
    glm::vec3 expected;  // the extent of the bounds
  };
  const Case cases[] = {
      {"roundbox", {5, 1.2f, 0.3f}, {5, 1.2f, 0.3f}},
      {"poolrim", {4, 0.16f, 2.5f}, {4, 0.16f, 2.5f}},
      {"blade", {3.6f, 0.8f, 0.12f}, {3.6f, 0.8f, 0.12f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsSizedShape(c.name));
    const Bounds b = BoundsOf(*MakeShape(c.name, c.size));
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(b.max[a] - b.min[a], c.expected[a], 1e-3f) << a;
  }
  // An arch's posts stand size.x apart and its ring tops out at size.y.
  const Bounds arch = BoundsOf(*MakeShape("arch", {4, 3.2f, 0.32f}));
  EXPECT_NEAR(arch.max.y, 3.2f, 1e-2f);
  EXPECT_NEAR(arch.max.x - arch.min.x, 4 + 3 * 0.16f, 1e-2f) << "the feet are three tubes wide";
  EXPECT_FALSE(IsSizedShape("dome"));
}

MeshData Triangle(int /*segments*/) {
  MeshData m;
  AddVertex(m, {0, 0, 0}, {0, 0, -1}, {0, 0});
  AddVertex(m, {1, 0, 0}, {0, 0, -1}, {1, 0});
  AddVertex(m, {0, 1, 0}, {0, 0, -1}, {0, 1});
  AddFacing(m, 0, 1, 2);
  return m;
}

MeshData OtherTriangle(int segments) { return Triangle(segments); }

// A game's own shape is built under its name; a name the engine or an earlier registration
// holds stays with its first owner.
TEST(Shapes, RegisteredShapesAreBuiltUnderTheirNameAndNamesAreNotTaken) {
  ASSERT_TRUE(RegisterShape("test-triangle", Triangle));
  std::optional<MeshData> made = MakeShape("test-triangle", {1, 1, 1});
  ASSERT_TRUE(made.has_value());
  ExpectWellFormed(*made);
  EXPECT_FALSE(IsSizedShape("test-triangle"));

  struct Case {
    const char* name;
    ShapeBuilder build;
  };
  const Case refused[] = {{"test-triangle", OtherTriangle},
                          {"arch", Triangle},
                          {"disc", Triangle},
                          {"dome", Triangle},
                          {"torus", Triangle},
                          {"other", nullptr}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(RegisterShape(c.name, c.build));
  }
  EXPECT_FALSE(MakeShape("other", {1, 1, 1}).has_value());
  EXPECT_GT(MakeShape("arch", {4, 3.2f, 0.32f})->positions.size(), 3u) << "the engine's arch";
}

TEST(Shapes, RoundedBoxKeepsItsCornersRoundAtAnyProportion) {
  const MeshData plank = MakeRoundedBox({5, 1.2f, 0.3f}, 0.1f);
  ExpectWellFormed(plank);
  // A point on the rounded edge at the top front: 45 degrees round from both faces.
  bool found = false;
  for (size_t i = 0; i < plank.positions.size(); ++i) {
    const glm::vec3 n = plank.normals[i];
    if (n.x == 0 && std::abs(n.y - n.z * -1) < 1e-3f && n.y > 0.5f) {
      const glm::vec3 p = plank.positions[i];
      EXPECT_NEAR(p.y, 0.5f + 0.1f * std::sqrt(0.5f), 1e-3f);
      found = true;
    }
  }
  EXPECT_TRUE(found);
  // A radius larger than the thinnest side is held to it.
  const Bounds b = BoundsOf(MakeRoundedBox({1, 0.2f, 1}, 5));
  EXPECT_NEAR(b.max.y - b.min.y, 0.2f, 1e-4f);
}

TEST(Shapes, UnknownNameGivesNothing) {
  EXPECT_FALSE(MakeShape("Lips", {1, 1, 1}).has_value()) << "names are case-sensitive";
  EXPECT_FALSE(MakeShape("", {1, 1, 1}).has_value());
}

TEST(Shapes, AppendedPartsMoveAndStayFacingOutEvenMirrored) {
  for (const float mirror : {1.0f, -1.0f}) {
    SCOPED_TRACE(mirror);
    MeshData m;
    const glm::mat4 t = glm::scale(glm::translate(glm::mat4(1), {3, 0, 0}), {mirror, 1, 1});
    AppendMesh(m, MakeSphere(1, 6, 8), t);
    ExpectWellFormed(m);
    const Bounds b = BoundsOf(m);
    EXPECT_NEAR((b.min.x + b.max.x) / 2, 3, 1e-4f);
    for (size_t i = 0; i < m.positions.size(); ++i)
      EXPECT_GT(glm::dot(m.normals[i], m.positions[i] - glm::vec3(3, 0, 0)), 0.0f);
  }
}

TEST(Shapes, BlobShadowUvsRunFromTheMiddleToTheRim) {
  const MeshData disc = MakeDisc(12);
  ExpectWellFormed(disc);
  for (size_t i = 0; i < disc.positions.size(); ++i) {
    const float r = glm::length(glm::vec2(disc.positions[i].x, disc.positions[i].z)) * 2;
    EXPECT_NEAR(glm::length(disc.uvs[i] - glm::vec2(0.5f)) * 2, r, 1e-4f);
    EXPECT_EQ(disc.normals[i], glm::vec3(0, 1, 0));
  }
}

}  // namespace
}  // namespace lp
