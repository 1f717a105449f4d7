// Road mesh: size and validity of the arrays, top normals, width and thickness, winding,
// watertightness, the local-space conversion, closed paths and degenerate input.
#include "platform/road_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

namespace lp {
namespace {

// Builds roads along a few sample paths and checks the meshes by their geometry instead of against
// stored vertex data. ExpectValid runs before the winding and watertightness helpers, because
// those use the mesh's indices to reach into its arrays. Several tests depend on the layout of a
// road with thickness: eight vertices per ring, the top left and top right first, with the
// vertices of the end caps after the last ring.
constexpr float kPi = std::numbers::pi_v<float>;

// The path runs along +z at height 0, so the left edge has negative x and distance along the road
// equals z.
VertexPath StraightZ(float length) {
  return VertexPath(BezierPathData::FromAnchors({{0, 0, 0}, {0, 0, length}}, false));
}

// Bends to both sides and both climbs and descends, so errors that cancel out on a flat straight
// show up here.
VertexPath Curvy() {
  return VertexPath(
      BezierPathData::FromAnchors({{0, 0, 0}, {6, 1, 15}, {-4, 3, 30}, {2, 2, 45}}, false));
}

// Places eight anchors 45 degrees apart in the xz plane; i = 2 lands at about (0, 0, r). The first
// anchor is not repeated, since the closed flag joins the last one to it.
VertexPath Ring(float r) {
  std::vector<glm::vec3> anchors;
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 8.0f;
    anchors.push_back({r * std::cos(a), 0, r * std::sin(a)});
  }
  return VertexPath(BezierPathData::FromAnchors(anchors, true));
}

// A failed ASSERT leaves only this helper, so the calling test carries on with its own checks.
void ExpectValid(const MeshData& m) {
  ASSERT_FALSE(m.positions.empty());
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (const uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
  for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
}

// Each triangle's geometric normal agrees with its vertex normals (counter-clockwise outside).
void ExpectWindingMatchesNormals(const MeshData& m, float minDot = 0.9f) {
  for (size_t t = 0; t < m.TriangleCount(); ++t) {
    const uint32_t a = m.indices[3 * t], b = m.indices[3 * t + 1], c = m.indices[3 * t + 2];
    const glm::vec3 g =
        glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // A triangle without area has no direction, and normalizing its zero vector would produce NaN.
    ASSERT_GT(glm::length(g), 0.0f) << "degenerate triangle " << t;
    // The default limit of 0.9 lets a vertex normal lean up to about 26 degrees from the facet, as
    // it may on a bend. Tests that expect flat facets pass 0.999, which is about 2.6 degrees.
    const glm::vec3 gn = glm::normalize(g);
    for (const uint32_t v : {a, b, c})
      ASSERT_GT(glm::dot(gn, m.normals[v]), minDot) << "triangle " << t;
  }
}

// Every directed edge (by position) is matched by exactly one opposite edge: a closed, consistently
// oriented surface.
void ExpectWatertight(const MeshData& m) {
  // The faces of the road keep separate vertices along their shared edges, so an edge can only be
  // matched by position.
  auto key = [&](uint32_t i) {
    // Positions are rounded to a thousandth of a unit, so 0.2503 and 0.2504 share the key 250.
    const glm::vec3 p = m.positions[i] * 1e3f;
    return std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
  };
  using Key = decltype(key(0));
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t t = 0; t < m.TriangleCount(); ++t) {
    for (int e = 0; e < 3; ++e) {
      const Key from = key(m.indices[3 * t + e]);
      const Key to = key(m.indices[3 * t + (e + 1) % 3]);
      ++edges[{from, to}];
    }
  }
  for (const auto& [edge, count] : edges) {
    ASSERT_EQ(count, 1) << "edge used twice in one direction";
    // The lookup uses find because operator[] would insert the missing edge and change the map
    // during the loop.
    const auto it = edges.find({edge.second, edge.first});
    ASSERT_TRUE(it != edges.end()) << "open edge";
  }
}

TEST(RoadMesh, ArraysAreValidAndTrianglesGrowWithLength) {
  size_t previous = 0;
  for (const float length : {5.0f, 20.0f, 60.0f, 150.0f}) {
    const VertexPath path = StraightZ(length);
    const MeshData m = BuildRoadMesh(path, {});
    ExpectValid(m);
    // Each stretch between two rings has four sides of two triangles, and each of the two end caps
    // adds two more. A path of 11 points gives 10 * 8 + 4 = 84.
    EXPECT_EQ(m.TriangleCount(), (path.NumPoints() - 1) * 8 + 4) << length;
    EXPECT_GT(m.TriangleCount(), previous);
    previous = m.TriangleCount();
  }
}

TEST(RoadMesh, FlatStraightRoadHasTheRightShape) {
  RoadMeshSettings s;
  s.roadWidth = 6;
  s.thickness = 0.5f;
  const MeshData m = BuildRoadMesh(StraightZ(30), s);
  ExpectValid(m);
  glm::vec3 lo(1e9f), hi(-1e9f);
  size_t top = 0;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    lo = glm::min(lo, m.positions[i]);
    hi = glm::max(hi, m.positions[i]);
    // Only the top face has normals that point up, so this picks its vertices without relying on
    // their order.
    if (m.normals[i].y > 0.5f) {
      ++top;
      EXPECT_NEAR(m.positions[i].y, 0.0f, 1e-5f);  // the path lies on the top surface
      EXPECT_NEAR(m.normals[i].y, 1.0f, 1e-5f);
      // The top has vertices at its two edges only, at x = -3 and x = 3 for a width of 6.
      EXPECT_NEAR(std::abs(m.positions[i].x), 3.0f, 1e-5f);
      EXPECT_EQ(m.uvs[i].x, m.positions[i].x < 0 ? 0.0f : 1.0f);  // 0 left .. 1 right
      // At the far end z = 30 gives v = 5, so the texture repeats once per road width of travel.
      EXPECT_NEAR(m.uvs[i].y, m.positions[i].z / 6.0f, 1e-4f);    // distance / width
    }
  }
  // Two top vertices per path point: the default settings place a ring at every point.
  EXPECT_EQ(top, 2 * StraightZ(30).NumPoints());
  EXPECT_NEAR(lo.x, -3.0f, 1e-5f);
  EXPECT_NEAR(hi.x, 3.0f, 1e-5f);
  EXPECT_NEAR(lo.y, -0.5f, 1e-5f);
  EXPECT_NEAR(hi.y, 0.0f, 1e-5f);
  EXPECT_NEAR(lo.z, 0.0f, 1e-5f);
  EXPECT_NEAR(hi.z, 30.0f, 1e-4f);
  ExpectWindingMatchesNormals(m);
  ExpectWatertight(m);
}

TEST(RoadMesh, CurvedRoadEdgesAreHalfAWidthFromThePath) {
  const VertexPath path = Curvy();
  for (const float width : {2.0f, 4.0f, 7.5f}) {
    RoadMeshSettings s;
    s.roadWidth = width;
    const MeshData m = BuildRoadMesh(path, s);
    ExpectValid(m);
    ExpectWindingMatchesNormals(m);
    ExpectWatertight(m);
    for (size_t i = 0; i < m.positions.size(); ++i) {
      if (m.normals[i].y < 0.5f) continue;  // top face only
      // This check ignores the vertex order and measures against the whole path, hence the looser
      // tolerance than in the ring checks below.
      const glm::vec3 onPath = path.GetClosestPointOnPath(m.positions[i]);
      EXPECT_NEAR(glm::length(m.positions[i] - onPath), width / 2, 0.01f) << i;
    }
    // Ring by ring (top left and top right are the first two of each ring's eight vertices):
    // both edges at exactly half a width, level with the path point, across the tangent.
    for (size_t i = 0; i < path.NumPoints(); ++i) {
      const glm::vec3 p = path.GetPoint(i);
      const glm::vec3 left = m.positions[8 * i];
      const glm::vec3 right = m.positions[8 * i + 1];
      EXPECT_NEAR(glm::length(left - p), width / 2, 1e-4f) << i;
      EXPECT_NEAR(glm::length(right - p), width / 2, 1e-4f) << i;
      EXPECT_NEAR(left.y, p.y, 1e-5f) << i;
      EXPECT_NEAR(right.y, p.y, 1e-5f) << i;
      // The cross section must stand square to the direction of travel, or the road would narrow
      // in bends.
      EXPECT_NEAR(glm::dot(glm::normalize(right - left), path.GetTangent(i)), 0.0f, 1e-5f) << i;
      EXPECT_GT(glm::dot(right - left, path.GetNormal(i)), 0.0f) << i;  // right is on the right
    }
  }
}

TEST(RoadMesh, TopNormalsPointUpOnSlopesAndTheSurfaceDoesNotRoll) {
  // Both settings must keep the surface level from left to right.
  for (const bool flatten : {true, false}) {
    RoadMeshSettings s;
    s.flattenSurface = flatten;
    const MeshData m = BuildRoadMesh(Curvy(), s);
    ExpectValid(m);
    const size_t rings = Curvy().NumPoints();
    // The bound stops before the cap vertices, which do not follow the ring layout.
    for (size_t i = 0; i < 8 * rings; i += 8) {  // per ring: top left, top right
      EXPECT_GT(m.normals[i].y, 0.9f);
      EXPECT_NEAR(m.positions[i].y, m.positions[i + 1].y, 1e-4f);
    }
  }
}

TEST(RoadMesh, TextureTilingScalesV) {
  RoadMeshSettings s;
  s.roadWidth = 4;
  s.textureTiling = 3;
  const VertexPath path = StraightZ(20);
  const MeshData m = BuildRoadMesh(path, s);
  float maxV = 0;
  for (const glm::vec2& uv : m.uvs) maxV = std::max(maxV, uv.y);
  // v is distance times tiling over width, here 20 * 3 / 4 = 15. The maximum is taken over all
  // vertices, so the sides and caps may not exceed it either.
  EXPECT_NEAR(maxV, 20.0f * 3 / 4, 1e-3f);
}

TEST(RoadMesh, VerticesAreInTheObjectsLocalSpace) {
  const glm::mat4 localToWorld =
      glm::rotate(glm::translate(glm::mat4(1), {10, 2, 5}), kPi / 3, glm::vec3(0, 1, 0)) *
      glm::scale(glm::mat4(1), glm::vec3(2, 2, 2));
  const VertexPath path = Curvy();
  const MeshData world = BuildRoadMesh(path, {});
  // The builder takes the world-to-local matrix, so the object's placement is inverted before it
  // is passed in.
  const MeshData local = BuildRoadMesh(path, {}, glm::inverse(localToWorld));
  ExpectValid(local);
  ASSERT_EQ(local.positions.size(), world.positions.size());
  // Converting to local space moves vertices but must leave the triangles as they were.
  EXPECT_EQ(local.indices, world.indices);
  for (size_t i = 0; i < local.positions.size(); ++i) {
    // The w of 1 lets the translation apply to positions; normals go through the 3x3 part alone.
    const glm::vec3 back(localToWorld * glm::vec4(local.positions[i], 1));
    EXPECT_NEAR(glm::length(back - world.positions[i]), 0.0f, 1e-3f) << i;
    // Using the plain matrix on a normal is valid only because the scale is the same on all axes.
    // Normalizing then removes the factor of 2.
    const glm::vec3 n = glm::normalize(glm::mat3(localToWorld) * local.normals[i]);
    EXPECT_NEAR(glm::dot(n, world.normals[i]), 1.0f, 1e-4f) << i;
  }
  ExpectWindingMatchesNormals(local, 0.999f);
}

TEST(RoadMesh, NonUniformScaleKeepsNormalsPerpendicularToTheFaces) {
  // Normals need the inverse transpose here. Take scale 2 on x and 0.5 on y: the surface direction
  // (1, -1) becomes (2, -0.5), and its normal (1, 1) scaled the same way becomes (2, 0.5), no
  // longer perpendicular. The inverse scale gives (0.5, 2), whose dot product with the direction
  // is 0.
  const glm::mat4 worldToLocal =
      glm::scale(glm::rotate(glm::mat4(1), 0.7f, glm::normalize(glm::vec3(1, 2, 0.5f))),
                 glm::vec3(2.0f, 0.5f, 1.5f));
  const MeshData m = BuildRoadMesh(Curvy(), {}, worldToLocal);
  ExpectValid(m);
  ExpectWindingMatchesNormals(m, 0.999f);  // flat faces: vertex normals equal the facet's
}

TEST(RoadMesh, MirroringWorldToLocalKeepsTheWinding) {
  // A mirror turns counter-clockwise triangles clockwise, so the builder has to reverse their
  // index order to keep them facing along their normals.
  const MeshData m = BuildRoadMesh(Curvy(), {}, glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1)));
  ExpectValid(m);
  ExpectWindingMatchesNormals(m);
  ExpectWatertight(m);
}

TEST(RoadMesh, ClosedPathJoinsSeamlessly) {
  const VertexPath path = Ring(25);
  const MeshData m = BuildRoadMesh(path, {});
  ExpectValid(m);
  EXPECT_EQ(m.TriangleCount(), (path.NumPoints() - 1) * 8);  // no end caps
  // A closed path ends on the point it started from, so the last ring repeats the first. The
  // comparison is exact because even a small difference could open a crack at the seam.
  const size_t lastRing = (path.NumPoints() - 1) * 8;
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(m.positions[lastRing + k], m.positions[k]) << k;
    EXPECT_EQ(m.normals[lastRing + k], m.normals[k]) << k;
  }
  ExpectWindingMatchesNormals(m);
  ExpectWatertight(m);
}

// With ringTurnDegrees set, a straight needs a ring only every maxRingSpacing, while on a bend
// the road still hugs the path: every path point lies close to the centre line between the
// rings, and the mesh stays closed and correctly wound.
TEST(RoadMesh, SparseRingsFollowBendsAndSaveTrianglesOnStraights) {
  RoadMeshSettings sparse;
  sparse.roadWidth = 6;
  sparse.thickness = 0.3f;
  sparse.ringTurnDegrees = 2;
  sparse.maxRingSpacing = 4;
  const VertexPath straight = StraightZ(100);
  const MeshData dense = BuildRoadMesh(straight, RoadMeshSettings{}, glm::mat4(1));
  const MeshData few = BuildRoadMesh(straight, sparse, glm::mat4(1));
  ExpectValid(few);
  // Each cap has four vertices of its own, and those eight are taken off before dividing.
  const size_t rings = (few.positions.size() - 8) / 8;  // eight per ring plus the two caps
  // A length of 100 with rings at most 4 apart needs 25 stretches, hence 26 rings. The upper bound
  // leaves room for two extra.
  EXPECT_GE(rings, 26u);
  EXPECT_LE(rings, 28u);
  // With 26 rings the sparse road has 25 * 8 + 4 = 204 triangles, so the dense one must have more
  // than 4080.
  EXPECT_LT(few.TriangleCount() * 20, dense.TriangleCount());

  const VertexPath curvy = Curvy();
  const MeshData m = BuildRoadMesh(curvy, sparse, glm::mat4(1));
  ExpectValid(m);
  ExpectWatertight(m);
  ExpectWindingMatchesNormals(m);
  const size_t count = (m.positions.size() - 8) / 8;
  // At least two centres are needed for front(), back() and the segment search below.
  ASSERT_GE(count, 2u);
  std::vector<glm::vec3> centres;
  for (size_t r = 0; r < count; ++r)
    centres.push_back((m.positions[r * 8] + m.positions[r * 8 + 1]) * 0.5f);
  // Thinning out rings must not shorten the road: its first and last centres stay on the ends of
  // the path.
  EXPECT_NEAR(glm::distance(centres.front(), curvy.GetPoint(0)), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(centres.back(), curvy.GetPoint(curvy.NumPoints() - 1)), 0, 1e-4f);
  float worst = 0;
  for (size_t i = 0; i < curvy.NumPoints(); ++i) {
    const glm::vec3 p = curvy.GetPoint(i);
    float nearest = 1e9f;
    for (size_t r = 0; r + 1 < centres.size(); ++r) {
      const glm::vec3 ab = centres[r + 1] - centres[r];
      // t is the position of the closest point along the segment, from 0 at its start to 1 at its
      // end. The clamp keeps a point that projects beyond an end from being measured against the
      // endless line.
      const float t = glm::clamp(glm::dot(p - centres[r], ab) / glm::dot(ab, ab), 0.0f, 1.0f);
      nearest = std::min(nearest, glm::distance(p, centres[r] + ab * t));
    }
    worst = std::max(worst, nearest);
  }
  EXPECT_LT(worst, 0.05f) << "the road cuts a corner";
  EXPECT_LT(count, curvy.NumPoints() / 3);
}

TEST(RoadMesh, ZeroThicknessBuildsOnlyTheTop) {
  RoadMeshSettings s;
  s.thickness = 0;
  const VertexPath path = Curvy();
  const MeshData m = BuildRoadMesh(path, s);
  ExpectValid(m);
  // Two triangles per stretch leave no room for sides, bottom or caps. The result is an open
  // sheet, so it is not tested for watertightness.
  EXPECT_EQ(m.TriangleCount(), (path.NumPoints() - 1) * 2);
  for (const glm::vec3& n : m.normals) EXPECT_GT(n.y, 0.9f);
  ExpectWindingMatchesNormals(m);
}

TEST(RoadMesh, DegenerateInputGivesAnEmptyMesh) {
  // A path without points, a path with a single anchor and a road without width each give no mesh
  // at all, rather than one with collapsed triangles.
  EXPECT_TRUE(BuildRoadMesh(VertexPath(), {}).positions.empty());
  EXPECT_TRUE(BuildRoadMesh(VertexPath(BezierPathData::FromAnchors({{1, 1, 1}}, false)), {})
                  .indices.empty());
  RoadMeshSettings zeroWidth;
  zeroWidth.roadWidth = 0;
  EXPECT_TRUE(BuildRoadMesh(StraightZ(10), zeroWidth).positions.empty());
}

}  // namespace
}  // namespace lp
