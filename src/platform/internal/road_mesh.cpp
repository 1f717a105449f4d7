// Road mesh: eight vertices per path vertex (top, underside and the two walls, each face with its
// own normals), quads between neighbouring rings, and caps at the ends of an open path.
#include "platform/road_mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace lp {
namespace {

glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
  const float len = glm::length(v);
  if (!(len > 1e-6f) || !std::isfinite(len)) return fallback;
  return v / len;
}

// The path vertices that get a ring: all of them, or with ringTurnDegrees set, the first, the
// last, and in between each vertex past which the stretch from the previous ring would turn
// more than ringTurnDegrees or run longer than maxRingSpacing. No stretch between two rings
// therefore bends more than the limit, so the road never cuts a corner by more than a sliver.
std::vector<size_t> RingVertices(const VertexPath& path, const RoadMeshSettings& s) {
  const size_t n = path.NumPoints();
  std::vector<size_t> rings;
  if (!(s.ringTurnDegrees > 0.0f) || !std::isfinite(s.ringTurnDegrees)) {
    rings.resize(n);
    for (size_t i = 0; i < n; ++i) rings[i] = i;
    return rings;
  }
  const float cosLimit = std::cos(glm::radians(std::min(s.ringTurnDegrees, 90.0f)));
  const float spacing = s.maxRingSpacing > 0.0f ? s.maxRingSpacing : 4.0f;
  rings.push_back(0);
  for (size_t i = 1; i + 1 < n; ++i) {
    const size_t kept = rings.back();
    const bool turned = glm::dot(path.GetTangent(kept), path.GetTangent(i + 1)) < cosLimit;
    const bool far = path.GetCumulativeLength(i + 1) - path.GetCumulativeLength(kept) > spacing;
    if (turned || far) rings.push_back(i);
  }
  rings.push_back(n - 1);
  return rings;
}

struct Builder {
  MeshData mesh;
  glm::mat4 toLocal;
  glm::mat3 normalMatrix;
  bool flip = false;  // worldToLocal mirrors: swap the winding

  uint32_t Add(const glm::vec3& worldPos, const glm::vec3& worldNormal, const glm::vec2& uv) {
    const auto index = static_cast<uint32_t>(mesh.positions.size());
    mesh.positions.push_back(glm::vec3(toLocal * glm::vec4(worldPos, 1.0f)));
    mesh.normals.push_back(SafeNormalize(normalMatrix * worldNormal, worldNormal));
    mesh.uvs.push_back(uv);
    return index;
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.push_back(a);
    mesh.indices.push_back(flip ? c : b);
    mesh.indices.push_back(flip ? b : c);
  }
};

}  // namespace

MeshData BuildRoadMesh(const VertexPath& path, const RoadMeshSettings& s,
                       const glm::mat4& worldToLocal) {
  const size_t n = path.NumPoints();
  if (n < 2 || !(path.Length() > 0.0f) || !(s.roadWidth > 0.0f) || !std::isfinite(s.roadWidth)) {
    return {};
  }
  const bool solid = s.thickness > 0.0f && std::isfinite(s.thickness);
  const bool caps = solid && !path.IsClosed();
  const float halfWidth = s.roadWidth * 0.5f;
  const float tiling = std::isfinite(s.textureTiling) ? s.textureTiling : 1.0f;

  Builder b;
  b.toLocal = worldToLocal;
  const glm::mat3 linear(worldToLocal);
  const float det = glm::determinant(linear);
  b.normalMatrix = std::abs(det) > 1e-12f ? glm::transpose(glm::inverse(linear)) : linear;
  b.flip = det < 0.0f;

  const size_t perRing = solid ? 8 : 2;
  const std::vector<size_t> rings = RingVertices(path, s);
  b.mesh.positions.reserve(rings.size() * perRing + (caps ? 8 : 0));
  b.mesh.normals.reserve(b.mesh.positions.capacity());
  b.mesh.uvs.reserve(b.mesh.positions.capacity());
  b.mesh.indices.reserve((rings.size() - 1) * perRing * 3 + (caps ? 12 : 0));

  struct Ring {
    glm::vec3 left, right, bottomLeft, bottomRight, side, up, forward;
  };
  auto ringAt = [&](size_t i, const glm::vec3& previousSide) {
    Ring r;
    const glm::vec3 p = path.GetPoint(i);
    r.forward = path.GetTangent(i);
    glm::vec3 side = path.GetNormal(i);
    if (s.flattenSurface) {
      const glm::vec3 flat(r.forward.z, 0.0f, -r.forward.x);  // cross(world up, tangent)
      const glm::vec3 flatNormal(side.x, 0.0f, side.z);
      side = SafeNormalize(flat, SafeNormalize(flatNormal, previousSide));
    }
    r.side = side;
    r.up = SafeNormalize(glm::cross(r.forward, side), path.GetUp(i));
    r.left = p - side * halfWidth;
    r.right = p + side * halfWidth;
    r.bottomLeft = r.left - r.up * s.thickness;
    r.bottomRight = r.right - r.up * s.thickness;
    return r;
  };

  glm::vec3 previousSide(1.0f, 0.0f, 0.0f);
  Ring first{}, last{};
  for (size_t ring = 0; ring < rings.size(); ++ring) {
    const size_t i = rings[ring];
    const Ring r = ringAt(i, previousSide);
    previousSide = r.side;
    if (ring == 0) first = r;
    last = r;
    const float v = path.GetCumulativeLength(i) * tiling / s.roadWidth;
    b.Add(r.left, r.up, {0.0f, v});
    b.Add(r.right, r.up, {1.0f, v});
    if (solid) {
      b.Add(r.bottomLeft, -r.up, {0.0f, v});
      b.Add(r.bottomRight, -r.up, {1.0f, v});
      b.Add(r.left, -r.side, {0.0f, v});
      b.Add(r.bottomLeft, -r.side, {1.0f, v});
      b.Add(r.right, r.side, {0.0f, v});
      b.Add(r.bottomRight, r.side, {1.0f, v});
    }
    if (ring == 0) continue;
    const auto a0 = static_cast<uint32_t>((ring - 1) * perRing);
    const auto b0 = static_cast<uint32_t>(ring * perRing);
    b.Tri(a0 + 0, b0 + 0, a0 + 1);  // top
    b.Tri(a0 + 1, b0 + 0, b0 + 1);
    if (!solid) continue;
    b.Tri(a0 + 2, a0 + 3, b0 + 2);  // underside
    b.Tri(a0 + 3, b0 + 3, b0 + 2);
    b.Tri(a0 + 4, a0 + 5, b0 + 4);  // left wall
    b.Tri(a0 + 5, b0 + 5, b0 + 4);
    b.Tri(a0 + 6, b0 + 6, a0 + 7);  // right wall
    b.Tri(a0 + 7, b0 + 6, b0 + 7);
  }

  if (caps) {
    const uint32_t s0 = b.Add(first.left, -first.forward, {0.0f, 0.0f});
    b.Add(first.right, -first.forward, {1.0f, 0.0f});
    b.Add(first.bottomLeft, -first.forward, {0.0f, 1.0f});
    b.Add(first.bottomRight, -first.forward, {1.0f, 1.0f});
    b.Tri(s0 + 0, s0 + 1, s0 + 2);
    b.Tri(s0 + 1, s0 + 3, s0 + 2);
    const uint32_t e0 = b.Add(last.left, last.forward, {0.0f, 0.0f});
    b.Add(last.right, last.forward, {1.0f, 0.0f});
    b.Add(last.bottomLeft, last.forward, {0.0f, 1.0f});
    b.Add(last.bottomRight, last.forward, {1.0f, 1.0f});
    b.Tri(e0 + 0, e0 + 2, e0 + 1);
    b.Tri(e0 + 1, e0 + 2, e0 + 3);
  }
  return std::move(b.mesh);
}

}  // namespace lp
