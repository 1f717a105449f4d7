// Mesh data: triangles as plain arrays, built by the geometry helpers and drawn by the renderer.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace lp {

// A number never handed out before: renderers key their GPU copies on it, so a new mesh that
// happens to reuse a freed one's address is never mistaken for it.
inline uint64_t NextMeshRevision() {
  static uint64_t next = 0;
  return ++next;
}

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // one per position
  std::vector<glm::vec2> uvs;      // one per position
  std::vector<uint32_t> indices;   // three per triangle, counter-clockwise when seen from outside
  uint64_t revision = NextMeshRevision();  // new on every build, so a renderer refreshes its copy

  size_t TriangleCount() const { return indices.size() / 3; }
  void Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    indices.clear();
    revision = NextMeshRevision();
  }
};

}  // namespace lp
