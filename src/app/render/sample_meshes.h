// Small meshes for the renderer's frame tests and benchmarks: a box, a UV sphere, a flat strip
// and a single triangle. Front faces follow the game's rule: (b - a) x (c - a) points out of the
// surface.
#pragma once

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/mesh.h"

namespace lp::render::samples {

inline void AddTriangle(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  const auto base = static_cast<uint32_t>(mesh.positions.size());
  for (const glm::vec3& p : {a, b, c}) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back({p.x, p.z});
  }
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
}

// A quad facing along right x up.
inline void AddFace(MeshData& mesh, glm::vec3 centre, glm::vec3 right, glm::vec3 up) {
  const glm::vec3 n = glm::normalize(glm::cross(right, up));
  const auto base = static_cast<uint32_t>(mesh.positions.size());
  const glm::vec3 corners[4] = {centre - right - up, centre + right - up, centre + right + up,
                                centre - right + up};
  const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    mesh.positions.push_back(corners[i]);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uvs[i]);
  }
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

inline MeshData MakeBox(glm::vec3 half) {
  MeshData mesh;
  const glm::vec3 x{half.x, 0, 0}, y{0, half.y, 0}, z{0, 0, half.z};
  AddFace(mesh, z, x, y);  // right x up must be the outward normal
  AddFace(mesh, -z, -x, y);
  AddFace(mesh, x, -z, y);
  AddFace(mesh, -x, z, y);
  AddFace(mesh, y, x, -z);
  AddFace(mesh, -y, x, z);
  return mesh;
}

inline MeshData MakeSphere(float radius, int rings, int segments) {
  MeshData mesh;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float theta = v * 3.14159265f;
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float phi = u * 6.2831853f;
      const glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                        std::sin(theta) * std::sin(phi)};
      mesh.positions.push_back(n * radius);
      mesh.normals.push_back(n);
      mesh.uvs.push_back({u, 1 - v});
    }
  }
  const auto stride = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r) {
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      const uint32_t a = r * stride + s, b = a + stride, c = b + 1, d = a + 1;
      mesh.indices.insert(mesh.indices.end(), {a, d, c, a, c, b});
    }
  }
  return mesh;
}

// A flat strip on y = 0 along +z, uvs repeating once per unit of length.
inline MeshData MakeStrip(float width, float length, int pieces) {
  MeshData mesh;
  for (int i = 0; i <= pieces; ++i) {
    const float z = length * static_cast<float>(i) / static_cast<float>(pieces);
    for (float side : {-0.5f, 0.5f}) {
      mesh.positions.push_back({side * width, 0, z});
      mesh.normals.push_back({0, 1, 0});
      mesh.uvs.push_back({side + 0.5f, z});
    }
  }
  for (uint32_t i = 0; i < static_cast<uint32_t>(pieces); ++i) {
    const uint32_t l0 = i * 2, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    mesh.indices.insert(mesh.indices.end(), {l0, l1, r1, l0, r1, r0});
  }
  return mesh;
}

}  // namespace lp::render::samples
