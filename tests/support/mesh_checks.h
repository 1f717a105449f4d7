// What every mesh built in code keeps to: indices in range, unit normals, uvs in [0, 1], each
// triangle facing the way its vertices' normals say (the renderer culls the others away).
#pragma once

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/mesh.h"

namespace lp {

inline void ExpectWellFormed(const MeshData& m) {
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
  for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
  for (const glm::vec2& uv : m.uvs) {
    ASSERT_GE(uv.x, 0.0f);
    ASSERT_LE(uv.x, 1.0f);
    ASSERT_GE(uv.y, 0.0f);
    ASSERT_LE(uv.y, 1.0f);
  }
  size_t backwards = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                    c = m.positions[m.indices[t + 2]];
    const glm::vec3 face = glm::cross(b - a, c - a);
    const glm::vec3 out =
        m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
    if (glm::dot(face, out) < 0) ++backwards;
  }
  EXPECT_EQ(backwards, 0u) << "triangles wound against their normals are culled away";
}

}  // namespace lp
