// Small steps shared by the code that builds meshes in code: primitives and named shapes.
#pragma once

#include <array>
#include <cstdint>
#include <glm/geometric.hpp>

#include "platform/mesh.h"

namespace lp::mesh_build {

// Appends a vertex and returns its index. A zero normal (a degenerate sample) points up instead
// of turning into NaN; uvs are clamped to the texture.
inline uint32_t Add(MeshData& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
  const auto index = static_cast<uint32_t>(m.positions.size());
  m.positions.push_back(p);
  const float length = glm::length(n);
  m.normals.push_back(length > 1e-8f ? n / length : glm::vec3(0, 1, 0));
  m.uvs.push_back(glm::clamp(uv, glm::vec2(0.0f), glm::vec2(1.0f)));
  return index;
}

// One face of an axis-aligned box: its outward normal n, and u, v spanning it in texture space
// with cross(u, v) = n.
struct BoxFace {
  glm::vec3 n, u, v;
};

inline std::array<BoxFace, 6> BoxFaces() {
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  std::array<BoxFace, 6> faces{};
  for (int i = 0; i < 6; ++i) {
    const glm::vec3 n = normals[i];
    const glm::vec3 v = n.y > 0.5f    ? glm::vec3(0, 0, -1)
                        : n.y < -0.5f ? glm::vec3(0, 0, 1)
                                      : glm::vec3(0, 1, 0);
    faces[static_cast<size_t>(i)] = {n, glm::cross(v, n), v};
  }
  return faces;
}

}  // namespace lp::mesh_build
