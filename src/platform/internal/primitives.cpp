// Primitive meshes. Round shapes are grids of rows (bottom to top) by columns (around y, the
// angle phi going from +x towards +z); a grid quad a-b (lower row) / d-c (upper row) becomes the
// triangles (a, d, b) and (b, d, c), which face outward for that direction of phi.
#include "platform/primitives.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <vector>

#include "platform/internal/mesh_build.h"

namespace lp {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Positive(float v, float fallback) { return (std::isfinite(v) && v > 0.0f) ? v : fallback; }

using mesh_build::Add;

void Tri(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

struct Row {
  float latitude;  // -pi/2 (bottom pole) .. pi/2 (top pole)
  float yOffset;   // the row's centre on the y axis
  float v;
};

// A surface of revolution around y: rows of points at radius * (direction at latitude) +
// yOffset. Rows at a pole get one triangle per column; bands whose two rows coincide are skipped.
void AddRevolution(MeshData& m, const std::vector<Row>& rows, float radius, int segments) {
  const auto cols = static_cast<uint32_t>(segments) + 1;
  const auto first = static_cast<uint32_t>(m.positions.size());
  for (const Row& row : rows) {
    const bool pole = std::abs(std::abs(row.latitude) - kPi / 2) < 1e-6f;
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
      const float c = pole ? 0.0f : std::cos(row.latitude);
      const float y = pole ? (row.latitude > 0 ? 1.0f : -1.0f) : std::sin(row.latitude);
      const glm::vec3 n(c * std::cos(phi), y, c * std::sin(phi));
      const float u = (static_cast<float>(j) + (pole ? 0.5f : 0.0f)) / static_cast<float>(segments);
      Add(m, radius * n + glm::vec3(0.0f, row.yOffset, 0.0f), n, {u, row.v});
    }
  }
  for (size_t k = 0; k + 1 < rows.size(); ++k) {
    const Row& lo = rows[k];
    const Row& hi = rows[k + 1];
    if (lo.latitude == hi.latitude && lo.yOffset == hi.yOffset) continue;
    const bool bottomPole = lo.latitude <= -kPi / 2 + 1e-6f;
    const bool topPole = hi.latitude >= kPi / 2 - 1e-6f;
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
      const uint32_t a = first + static_cast<uint32_t>(k) * cols + j;
      const uint32_t b = a + 1;
      const uint32_t d = a + cols;
      const uint32_t c = d + 1;
      if (!bottomPole) Tri(m, a, d, b);
      if (!topPole) Tri(m, b, d, c);
    }
  }
}

}  // namespace

MeshData MakeBox(glm::vec3 size) {
  const glm::vec3 half(Positive(size.x, 1.0f) * 0.5f, Positive(size.y, 1.0f) * 0.5f,
                       Positive(size.z, 1.0f) * 0.5f);
  MeshData m;
  for (const auto& [n, u, v] : mesh_build::BoxFaces()) {
    const uint32_t i0 = Add(m, (n - u - v) * half, n, {0, 0});
    Add(m, (n + u - v) * half, n, {1, 0});
    Add(m, (n + u + v) * half, n, {1, 1});
    Add(m, (n - u + v) * half, n, {0, 1});
    Tri(m, i0, i0 + 1, i0 + 2);
    Tri(m, i0, i0 + 2, i0 + 3);
  }
  return m;
}

MeshData MakeSphere(float radius, int rings, int segments) {
  radius = Positive(radius, 0.5f);
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  std::vector<Row> rows;
  for (int k = 0; k <= rings; ++k) {
    const float f = static_cast<float>(k) / static_cast<float>(rings);
    rows.push_back({-kPi / 2 + kPi * f, 0.0f, f});
  }
  MeshData m;
  AddRevolution(m, rows, radius, segments);
  return m;
}

MeshData MakeCylinder(float radius, float height, int segments) {
  radius = Positive(radius, 0.5f);
  height = Positive(height, 2.0f);
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  MeshData m;
  // The side: two rows at latitude 0, offset to the bottom and the top.
  AddRevolution(m, {{0.0f, -h, 0.0f}, {0.0f, h, 1.0f}}, radius, segments);
  // The caps: a fan around the centre, each with its own vertices.
  for (const float sign : {-1.0f, 1.0f}) {
    const glm::vec3 n(0.0f, sign, 0.0f);
    const uint32_t centre = Add(m, {0.0f, sign * h, 0.0f}, n, {0.5f, 0.5f});
    for (int j = 0; j < segments; ++j) {
      const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
      const float x = std::cos(phi);
      const float z = std::sin(phi);
      Add(m, {radius * x, sign * h, radius * z}, n, {0.5f + 0.5f * x, 0.5f + 0.5f * z});
    }
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
      const uint32_t p = centre + 1 + j;
      const uint32_t q = centre + 1 + (j + 1) % static_cast<uint32_t>(segments);
      if (sign > 0) {
        Tri(m, centre, q, p);
      } else {
        Tri(m, centre, p, q);
      }
    }
  }
  return m;
}

MeshData MakeCapsule(float radius, float height, int rings, int segments) {
  radius = Positive(radius, 0.5f);
  height = std::max(Positive(height, 2.0f), 2.0f * radius);
  rings = std::max(rings, 1);
  segments = std::max(segments, 3);
  const float c = height * 0.5f - radius;  // half the straight part
  const float profile = kPi * radius + 2.0f * c;
  std::vector<Row> rows;
  for (int k = 0; k <= rings; ++k) {  // bottom hemisphere, pole to equator
    const float lat = -kPi / 2 + (kPi / 2) * static_cast<float>(k) / static_cast<float>(rings);
    rows.push_back({lat, -c, radius * (lat + kPi / 2) / profile});
  }
  for (int k = c > 0.0f ? 0 : 1; k <= rings; ++k) {  // top hemisphere, equator to pole
    const float lat = (kPi / 2) * static_cast<float>(k) / static_cast<float>(rings);
    rows.push_back({lat, c, (kPi / 2 * radius + 2.0f * c + radius * lat) / profile});
  }
  MeshData m;
  AddRevolution(m, rows, radius, segments);
  return m;
}

MeshData MakeQuad(glm::vec2 size) {
  const float hx = Positive(size.x, 1.0f) * 0.5f;
  const float hy = Positive(size.y, 1.0f) * 0.5f;
  const glm::vec3 n(0.0f, 0.0f, -1.0f);
  MeshData m;
  Add(m, {-hx, -hy, 0.0f}, n, {0, 0});
  Add(m, {hx, -hy, 0.0f}, n, {1, 0});
  Add(m, {hx, hy, 0.0f}, n, {1, 1});
  Add(m, {-hx, hy, 0.0f}, n, {0, 1});
  Tri(m, 0, 2, 1);
  Tri(m, 0, 3, 2);
  return m;
}

MeshData MakePrimitive(std::string_view name, int segments) {
  if (segments < 3) segments = 24;
  const int rings = std::max(2, segments / 2);
  if (name == "box") return MakeBox();
  if (name == "sphere") return MakeSphere(0.5f, rings, segments);
  if (name == "cylinder") return MakeCylinder(0.5f, 2, segments);
  if (name == "capsule") return MakeCapsule(0.5f, 2, std::max(2, rings * 2 / 3), segments);
  if (name == "quad") return MakeQuad();
  return {};
}

}  // namespace lp
