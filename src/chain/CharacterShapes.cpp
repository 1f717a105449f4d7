// The chain's characters as named shapes: the lips and their eyes, lids and pupils, the beetle of
// an infected lip, the hearts of the counter and the hand of the hand obstacle. Registered with
// the engine before any scene loads, so scenes name them like the engine's own shapes.
// Characters face -z (towards the camera behind the runner) with y up.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <numbers>
#include <vector>

#include "platform/primitives.h"
#include "platform/shapes.h"

namespace {

using lp::AddEllipsoid;
using lp::AddFacing;
using lp::AddGrid;
using lp::AddLimb;
using lp::AddVertex;
using lp::MeshData;
using lp::Place;
using lp::SurfaceSample;

constexpr float kPi = std::numbers::pi_v<float>;

MeshData Lips(int segments) {
  MeshData m;
  // Two upper lobes meeting in a dip, their outer ends drooping into the corners, over one
  // fuller lower lobe.
  AddEllipsoid(m, {-0.2f, 0.1f, 0}, {0.3f, 0.16f, 0.22f}, {0, 0, 16}, segments);
  AddEllipsoid(m, {0.2f, 0.1f, 0}, {0.3f, 0.16f, 0.22f}, {0, 0, -16}, segments);
  AddEllipsoid(m, {0, -0.13f, 0.01f}, {0.42f, 0.17f, 0.23f}, {}, segments);
  return m;
}

constexpr float kEyeApart = 0.55f;

MeshData Eyes(int segments) {
  MeshData m;
  for (const float side : {-1.0f, 1.0f})
    AddEllipsoid(m, {side * kEyeApart, 0, 0}, glm::vec3(0.5f), {}, segments);
  return m;
}

// In the same frame as Eyes: dark discs on their fronts, a little inward and down.
MeshData Pupils(int segments) {
  MeshData m;
  for (const float side : {-1.0f, 1.0f})
    AddEllipsoid(m, {side * (kEyeApart - 0.06f), -0.04f, -0.4f}, {0.25f, 0.28f, 0.14f}, {},
                 segments);
  return m;
}

// Heavy upper lids over the eyes of Eyes, sagging at the front and at the outer corners.
MeshData Lids(int segments) {
  MeshData m;
  for (const float side : {-1.0f, 1.0f}) {
    MeshData lid;
    AddGrid(lid, std::max(3, segments / 4), segments, [](float u, float v) {
      const float phi = 2 * kPi * u;
      const float lat = 0.5f * kPi * v;
      const glm::vec3 n(std::cos(lat) * std::cos(phi), std::sin(lat),
                        std::cos(lat) * std::sin(phi));
      return SurfaceSample{n * 0.56f, n};
    });
    lp::AppendMesh(m, lid,
                   Place({side * kEyeApart, -0.02f, 0}, glm::vec3(1), {-32, 0, side * -14}));
  }
  return m;
}

MeshData Beetle(int segments) {
  MeshData m;
  AddEllipsoid(m, {0, 0, 0.05f}, {0.42f, 0.28f, 0.52f}, {}, segments);
  AddEllipsoid(m, {0, 0.02f, -0.5f}, glm::vec3(0.24f), {}, segments);
  for (const float side : {-1.0f, 1.0f}) {
    // Thin parts seen from a distance: four sides and one ring are plenty.
    AddLimb(m, {side * 0.1f, 0.12f, -0.62f}, {side * 0.3f, 0.55f, -0.85f}, 0.035f, 4, 1);
    AddEllipsoid(m, {side * 0.3f, 0.57f, -0.86f}, glm::vec3(0.07f), {}, 6);
    for (int leg = 0; leg < 3; ++leg) {
      const float z = -0.25f + 0.3f * static_cast<float>(leg);
      AddLimb(m, {side * 0.3f, -0.05f, z}, {side * 0.62f, -0.28f, z + 0.08f}, 0.04f, 4, 1);
    }
  }
  return m;
}

// A puffy heart facing -z (and +z): the classic curve, extruded, its faces bulging outward.
MeshData Heart(int segments) {
  const int n = std::max(16, segments * 2);
  std::vector<glm::vec2> outline;
  for (int i = 0; i < n; ++i) {
    const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    const float x = 16 * std::pow(std::sin(t), 3.0f);
    const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    outline.push_back(glm::vec2(x, y + 2.5f) / 34.0f);
  }
  MeshData m;
  constexpr float kDepth = 0.12f, kBulge = 0.16f;
  const glm::vec3 centre(0, 0.02f, 0);
  for (const float side : {-1.0f, 1.0f}) {
    const auto first = static_cast<uint32_t>(m.positions.size());
    const uint32_t mid = AddVertex(m, centre + glm::vec3(0, 0, side * (kDepth + kBulge)),
                                   {0, 0, side}, {0.5f, 0.5f});
    for (const glm::vec2& p : outline) {
      const glm::vec2 out = glm::normalize(p - glm::vec2(centre));
      AddVertex(m, {p.x, p.y, side * kDepth}, glm::vec3(out * 0.8f, side), {0.5f, 0.5f});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i)
      AddFacing(m, mid, first + 1 + i, first + 1 + (i + 1) % static_cast<uint32_t>(n));
  }
  MeshData rim;
  AddGrid(rim, 1, n, [&](float u, float v) {
    const int i = static_cast<int>(std::lround(u * static_cast<float>(n))) % n;
    const glm::vec2 p = outline[static_cast<size_t>(i)];
    const glm::vec2 out = glm::normalize(p - glm::vec2(centre));
    return SurfaceSample{{p.x, p.y, (2 * v - 1) * kDepth}, glm::vec3(out, 0)};
  });
  lp::AppendMesh(m, rim, glm::mat4(1));
  return m;
}

// An upright hand rising from the ground, palm towards -z, fingers up, thumb out to +x.
MeshData Hand(int segments) {
  MeshData m;
  const int s = std::max(6, segments / 2);
  AddLimb(m, {0, -0.4f, 0.02f}, {0, 0.2f, 0.02f}, 0.22f, s);
  lp::AppendMesh(m, lp::MakeRoundedBox({0.8f, 0.78f, 0.32f}, 0.14f, 1), Place({0, 0.45f, 0}));
  const std::array<float, 4> lengths{0.5f, 0.6f, 0.55f, 0.42f};
  for (size_t i = 0; i < lengths.size(); ++i) {
    const float x = -0.285f + 0.19f * static_cast<float>(i);
    const float lean = -x * 0.25f;
    AddLimb(m, {x, 0.78f, 0}, {x - lean * lengths[i], 0.78f + lengths[i], -0.04f}, 0.095f, s);
  }
  AddLimb(m, {0.3f, 0.35f, -0.02f}, {0.62f, 0.72f, -0.1f}, 0.105f, s);
  return m;
}

MeshData HalfSegmentPupils(int segments) { return Pupils(std::max(6, segments / 2)); }
MeshData HalfSegmentBeetle(int segments) { return Beetle(std::max(8, segments / 2)); }

[[maybe_unused]] const bool registered = [] {
  bool all = true;
  for (const auto& [name, build] :
       std::array<std::pair<const char*, lp::ShapeBuilder>, 7>{{{"lips", Lips},
                                                                {"eyes", Eyes},
                                                                {"pupils", HalfSegmentPupils},
                                                                {"lids", Lids},
                                                                {"beetle", HalfSegmentBeetle},
                                                                {"heart", Heart},
                                                                {"hand", Hand}}})
    all = lp::RegisterShape(name, build) && all;
  return all;
}();

}  // namespace
