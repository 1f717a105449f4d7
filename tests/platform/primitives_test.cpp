// Primitive meshes: valid arrays, unit outward normals, winding counter-clockwise from outside,
// closed surfaces, bounding boxes that match the requested sizes, uvs in [0, 1], names.
#include "platform/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace lp {
namespace {

// Feeds one table of shapes through a set of geometric checks, so a new shape or size is covered
// by adding a row to Cases(). The table-driven tests rebuild the mesh from its row and use the
// row's fields to decide which checks apply. The other tests pin exact facts about a single shape
// or the lookup by name. Shapes are centred on the origin, which is what lets a vertex position
// double as an outward direction.
struct Case {
  std::string name;
  std::function<MeshData()> make;
  glm::vec3 halfExtents;
  bool closed;           // a solid: outward normals point away from the centre, no open edge
  float sphereRadius;    // > 0: every vertex lies at this distance from the centre
  bool exactBox = true;  // the tessellation reaches the extents on every axis
};

// The expected extents are half sizes: a cylinder of radius 3 and height 1 gives {3, 0.5, 3}. A
// capsule of radius 1 and height 2 has no straight part left and must pass as a sphere, and one of
// height 0.5 is raised to that same shape. A sphereRadius of 0 switches the sphere checks off.
std::vector<Case> Cases() {
  return {
      {"unit box", [] { return MakeBox(); }, {0.5f, 0.5f, 0.5f}, true, 0},
      {"box 1x2x3",
       [] {
         return MakeBox({1, 2, 3});
       },
       {0.5f, 1, 1.5f},
       true,
       0},
      {"sphere", [] { return MakeSphere(); }, {0.5f, 0.5f, 0.5f}, true, 0.5f},
      {"sphere r2 coarse", [] { return MakeSphere(2, 4, 4); }, {2, 2, 2}, true, 2},
      {"sphere odd rings", [] { return MakeSphere(2, 3, 8); }, {2, 2, 2}, true, 2, false},
      {"sphere min rings", [] { return MakeSphere(1, 0, 0); }, {1, 1, 1}, true, 1, false},
      {"cylinder", [] { return MakeCylinder(); }, {0.5f, 1, 0.5f}, true, 0},
      {"cylinder wide", [] { return MakeCylinder(3, 1, 8); }, {3, 0.5f, 3}, true, 0},
      {"capsule", [] { return MakeCapsule(); }, {0.5f, 1, 0.5f}, true, 0},
      {"capsule tall", [] { return MakeCapsule(1, 6, 4, 12); }, {1, 3, 1}, true, 0},
      {"capsule as sphere", [] { return MakeCapsule(1, 2, 5, 8); }, {1, 1, 1}, true, 1},
      {"capsule too short", [] { return MakeCapsule(1, 0.5f, 3, 4); }, {1, 1, 1}, true, 1},
      {"quad", [] { return MakeQuad(); }, {0.5f, 0.5f, 0}, false, 0},
      {"quad 4x2",
       [] {
         return MakeQuad({4, 2});
       },
       {2, 1, 0},
       false,
       0},
      {"bad sizes fall back",
       [] {
         // The negative and the zero size are each replaced by 1, giving half extents of 0.5,
         // while the valid 2 on z is kept and gives 1.
         return MakeBox({-1, 0, 2});
       },
       {0.5f, 0.5f, 1},
       true,
       0},
  };
}

// Every directed edge (by position) is matched by exactly one opposite edge.
void ExpectWatertight(const MeshData& m, const std::string& name) {
  // Vertices are compared by position, not by index, because corners with different normals or uvs
  // are stored more than once and would look like open edges.
  auto key = [&](uint32_t i) {
    // Scaling by 10000 and rounding absorbs float noise: 0.5 and 0.500001 both become 5000.
    const glm::vec3 p = m.positions[i] * 1e4f;
    return std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
  };
  using Key = decltype(key(0));
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t t = 0; t < m.TriangleCount(); ++t) {
    for (int e = 0; e < 3; ++e) {
      // The modulo closes the triangle: for e = 2 the edge runs from the third corner back to the
      // first.
      ++edges[{key(m.indices[3 * t + e]), key(m.indices[3 * t + (e + 1) % 3])}];
    }
  }
  // Neighbouring triangles with the same winding cross their shared edge in opposite directions. A
  // count of 2 therefore means a flipped or doubled triangle, and a missing reverse edge means a
  // hole.
  for (const auto& [edge, count] : edges) {
    ASSERT_EQ(count, 1) << name << ": edge used twice in one direction";
    ASSERT_TRUE(edges.count({edge.second, edge.first})) << name << ": open edge";
  }
}

TEST(Primitives, ArraysAreValid) {
  for (const Case& c : Cases()) {
    const MeshData m = c.make();
    ASSERT_FALSE(m.positions.empty()) << c.name;
    ASSERT_EQ(m.normals.size(), m.positions.size()) << c.name;
    ASSERT_EQ(m.uvs.size(), m.positions.size()) << c.name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << c.name;
    ASSERT_GT(m.TriangleCount(), 0u) << c.name;
    for (const uint32_t i : m.indices) ASSERT_LT(i, m.positions.size()) << c.name;
    for (const glm::vec2& uv : m.uvs) {
      EXPECT_GE(uv.x, 0.0f) << c.name;
      EXPECT_LE(uv.x, 1.0f) << c.name;
      EXPECT_GE(uv.y, 0.0f) << c.name;
      EXPECT_LE(uv.y, 1.0f) << c.name;
    }
  }
}

TEST(Primitives, NormalsAreUnitAndOutward) {
  for (const Case& c : Cases()) {
    const MeshData m = c.make();
    for (size_t i = 0; i < m.positions.size(); ++i) {
      EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-5f) << c.name << " vertex " << i;
      // The quad lies in the plane z = 0 with its normal along z, so this dot product would be 0
      // for it.
      if (c.closed) {
        EXPECT_GT(glm::dot(m.normals[i], m.positions[i]), 0.0f) << c.name << " " << i;
      }
      if (c.sphereRadius > 0) {
        EXPECT_NEAR(glm::length(m.positions[i]), c.sphereRadius, 1e-5f) << c.name;
        // A dot product above 0.9999 keeps the normal within about 0.8 degrees of the radius
        // through the vertex.
        EXPECT_GT(glm::dot(m.normals[i], glm::normalize(m.positions[i])), 0.9999f) << c.name;
      }
    }
  }
}

TEST(Primitives, WindingIsCounterClockwiseFromOutside) {
  for (const Case& c : Cases()) {
    const MeshData m = c.make();
    for (size_t t = 0; t < m.TriangleCount(); ++t) {
      // The third corner is called d because c is already the test case.
      const uint32_t a = m.indices[3 * t], b = m.indices[3 * t + 1], d = m.indices[3 * t + 2];
      const glm::vec3 g =
          glm::cross(m.positions[b] - m.positions[a], m.positions[d] - m.positions[a]);
      // The cross product's length is twice the triangle's area. Checking it first keeps the
      // normalize below from dividing by zero.
      ASSERT_GT(glm::length(g), 1e-7f) << c.name << ": degenerate triangle " << t;
      const glm::vec3 gn = glm::normalize(g);
      for (const uint32_t v : {a, b, d}) {
        // Smooth normals of a coarse tessellation lean away from the facet, but stay in front.
        ASSERT_GT(glm::dot(gn, m.normals[v]), 0.0f) << c.name << " triangle " << t;
      }
      if (c.closed) {  // and the face is on the outer side of the centre
        const glm::vec3 centroid = (m.positions[a] + m.positions[b] + m.positions[d]) / 3.0f;
        ASSERT_GT(glm::dot(gn, centroid), 0.0f) << c.name << " triangle " << t;
      }
    }
  }
}

TEST(Primitives, SolidsAreClosedSurfaces) {
  for (const Case& c : Cases()) {
    if (c.closed) ExpectWatertight(c.make(), c.name);
  }
}

TEST(Primitives, BoundingBoxesMatchTheSizes) {
  for (const Case& c : Cases()) {
    const MeshData m = c.make();
    if (!c.exactBox) continue;
    // Starting from inverted extremes makes the first vertex set both bounds.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : m.positions) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(hi[k], c.halfExtents[k], 1e-5f) << c.name << " axis " << k;
      // Testing the low side against the negated half extent also proves that the shape is centred
      // on the origin.
      EXPECT_NEAR(lo[k], -c.halfExtents[k], 1e-5f) << c.name << " axis " << k;
    }
  }
}

TEST(Primitives, QuadFacesMinusZ) {
  const MeshData m = MakeQuad({2, 3});
  ASSERT_EQ(m.positions.size(), 4u);
  EXPECT_EQ(m.TriangleCount(), 2u);
  for (const glm::vec3& n : m.normals) EXPECT_EQ(n, glm::vec3(0, 0, -1));
  for (const glm::vec3& p : m.positions) EXPECT_EQ(p.z, 0.0f);
}

TEST(Primitives, BoxHasFlatFaces) {
  // With half extents of 1, a corner such as (1, 1, 1) with the face normal (1, 0, 0) gives a dot
  // product of 1. A normal averaged over the three faces would give about 1.73 and fail.
  const MeshData m = MakeBox({2, 2, 2});
  // Six faces with four corners of their own make 24 vertices, and two triangles per face make 12.
  EXPECT_EQ(m.positions.size(), 24u);
  EXPECT_EQ(m.TriangleCount(), 12u);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    // The normal is the axis on which the vertex sits on the face.
    EXPECT_NEAR(glm::dot(m.normals[i], m.positions[i]), 1.0f, 1e-6f);
  }
}

TEST(Primitives, CylinderCapsAreFlat) {
  const MeshData m = MakeCylinder(1, 4, 16);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    // Cap normals are vertical and side normals horizontal, so 0.5 separates them cleanly. For
    // height 4 the caps lie at y = 2 and y = -2, and multiplying by the normal's sign also catches
    // a cap that faces inwards.
    if (std::abs(m.normals[i].y) > 0.5f) {
      EXPECT_NEAR(m.positions[i].y, 2.0f * m.normals[i].y, 1e-6f);
    } else {
      EXPECT_NEAR(m.normals[i].y, 0.0f, 1e-6f);
      EXPECT_NEAR(glm::length(glm::vec2(m.positions[i].x, m.positions[i].z)), 1.0f, 1e-5f);
    }
  }
}

TEST(Primitives, MakePrimitiveByName) {
  struct Named {
    const char* name;
    size_t positions;
  };
  // The vertex count serves as a fingerprint: a name must produce the same mesh size as its maker
  // called with default arguments.
  const Named known[] = {{"box", MakeBox().positions.size()},
                         {"sphere", MakeSphere().positions.size()},
                         {"cylinder", MakeCylinder().positions.size()},
                         {"capsule", MakeCapsule().positions.size()},
                         {"quad", MakeQuad().positions.size()}};
  for (const Named& n : known) {
    const MeshData m = MakePrimitive(n.name);
    EXPECT_EQ(m.positions.size(), n.positions) << n.name;
    EXPECT_GT(m.TriangleCount(), 0u) << n.name;
  }
  // Names match exactly, including case and length, and an unknown one yields an empty mesh
  // instead of a default shape.
  for (const char* unknown : {"", "Box", "cube", "plane", "spheres"}) {
    const MeshData m = MakePrimitive(unknown);
    EXPECT_TRUE(m.positions.empty() && m.indices.empty()) << unknown;
  }
}

}  // namespace
}  // namespace lp
