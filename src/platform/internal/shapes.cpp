// The engine's named shapes and the kit they (and the game's own shapes) are built with. Curved
// parts are grids of (position, normal) samples whose triangles are
// turned to face along the samples' normals, so a shape only has to say where its surface is and
// which way is out; the winding follows.
#include "platform/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/internal/mesh_build.h"
#include "platform/primitives.h"

namespace lp {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A ring of tube radius `tube` around a circle of radius `major` in the xz plane, over the
// angle range [from, to] (radians from +x towards +z).
void AddTorus(MeshData& m, const glm::mat4& place, float major, float tube, float from, float to,
              int segments) {
  MeshData ring;
  AddGrid(ring, std::max(3, segments / 2), segments, [&](float u, float v) {
    const float phi = from + (to - from) * u;
    const float theta = 2 * kPi * v;
    const glm::vec3 radial(std::cos(phi), 0, std::sin(phi));
    const glm::vec3 n = radial * std::cos(theta) + glm::vec3(0, std::sin(theta), 0);
    return SurfaceSample{radial * major + n * tube, n};
  });
  AppendMesh(m, ring, place);
}

MeshData Dome(int segments) {
  MeshData m;
  AddGrid(m, std::max(3, segments / 4), segments, [](float u, float v) {
    const float phi = 2 * kPi * u;
    const float lat = 0.5f * kPi * v;
    const glm::vec3 n(std::cos(lat) * std::cos(phi), std::sin(lat), std::cos(lat) * std::sin(phi));
    return SurfaceSample{n * 0.5f, n};
  });
  std::vector<glm::vec3> base;
  for (int j = 0; j < segments; ++j) {
    const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
    base.push_back({0.5f * std::cos(phi), 0, 0.5f * std::sin(phi)});
  }
  AddFan(m, base, {0, -1, 0});
  return m;
}

// The frame of a pool: four rounded kerbs around size.x by size.z, size.y high from y = 0.
MeshData PoolRim(glm::vec3 size) {
  MeshData m;
  const float t = std::min({0.3f, size.x * 0.25f, size.z * 0.25f});
  const float r = std::min(t, size.y) * 0.45f;
  for (const float side : {-1.0f, 1.0f}) {
    AppendMesh(m, MakeRoundedBox({size.x, size.y, t}, r, 1),
               Place({0, size.y / 2, side * (size.z - t) / 2}));
    AppendMesh(m, MakeRoundedBox({t, size.y, size.z - 2 * t + 0.02f}, r, 1),
               Place({side * (size.x - t) / 2, size.y / 2, 0}));
  }
  return m;
}

// The walls of a hole in the road, sloping in from the size.x by size.z opening to where the
// floor (a darker part of its own) lies. Just above the road, so the road does not cover them.
float PitInset(glm::vec3 size) { return std::min({0.45f, size.x * 0.18f, size.z * 0.18f}); }

MeshData Pit(glm::vec3 size) {
  MeshData m;
  const float hx = size.x / 2, hz = size.z / 2;
  const float inset = PitInset(size);
  const float top = 0.05f, floor = 0.015f;
  const std::array<glm::vec3, 4> outer{glm::vec3{-hx, top, -hz}, glm::vec3{hx, top, -hz},
                                       glm::vec3{hx, top, hz}, glm::vec3{-hx, top, hz}};
  std::array<glm::vec3, 4> inner{};
  for (size_t i = 0; i < 4; ++i)
    inner[i] = {outer[i].x - std::copysign(inset, outer[i].x), floor,
                outer[i].z - std::copysign(inset, outer[i].z)};
  for (size_t i = 0; i < 4; ++i) {
    const size_t k = (i + 1) % 4;
    const glm::vec3 edge = outer[k] - outer[i];
    glm::vec3 n = glm::normalize(glm::cross(edge, inner[i] - outer[i]));
    if (n.y < 0) n = -n;  // the walls face up and into the hole
    const auto a = AddVertex(m, outer[i], n, {0, 0});
    const auto b = AddVertex(m, outer[k], n, {1, 0});
    const auto c = AddVertex(m, inner[k], n, {1, 1});
    const auto d = AddVertex(m, inner[i], n, {0, 1});
    AddFacing(m, a, b, c);
    AddFacing(m, a, c, d);
  }
  return m;
}

// Round bolt heads near the four corners of both broad faces of a plank of `size`.
MeshData Bolts(glm::vec3 size) {
  MeshData m;
  const float r = std::min(0.08f, size.y * 0.12f);
  const float inX = std::min(0.35f, size.x * 0.2f), inY = std::min(0.25f, size.y * 0.25f);
  for (const float face : {-1.0f, 1.0f})
    for (const float sx : {-1.0f, 1.0f})
      for (const float sy : {-1.0f, 1.0f}) {
        const glm::vec3 at(sx * (size.x / 2 - inX), sy * (size.y / 2 - inY), face * size.z / 2);
        AppendMesh(m, MakeSphere(1, 3, 6), Place(at, {r, r, r * 0.6f}));
      }
  return m;
}

// A kitchen knife's blade along x: the spine straight on top, the edge sweeping up to the tip
// at +x, thick at the spine and thin at the edge.
MeshData Blade(glm::vec3 size) {
  MeshData m;
  const float hx = size.x / 2, hy = size.y / 2, t = size.z / 2;
  constexpr int kColumns = 12;
  const auto edgeY = [&](float u) { return -hy + size.y * 0.92f * std::pow(u, 3.0f); };
  for (const float side : {-1.0f, 1.0f}) {
    AddGrid(m, 1, kColumns, [&](float u, float v) {
      const float x = -hx + size.x * u;
      const glm::vec3 spine(x, hy, side * t);
      const glm::vec3 edge(x, edgeY(u), side * 0.1f * t);
      const glm::vec3 n = glm::normalize(glm::vec3(0, -0.15f, side));
      return SurfaceSample{glm::mix(edge, spine, v), n};
    });
  }
  AddGrid(m, 1, kColumns, [&](float u, float v) {  // the spine's flat top
    return SurfaceSample{{-hx + size.x * u, hy, (2 * v - 1) * t}, {0, 1, 0}};
  });
  AddFan(m, {{-hx, hy, -t}, {-hx, hy, t}, {-hx, -hy, 0.1f * t}, {-hx, -hy, -0.1f * t}}, {-1, 0, 0});
  return m;
}

// A gate: two round posts and a half ring over them, size.x wide (post centres), size.y high.
MeshData Arch(glm::vec3 size, int segments) {
  MeshData m;
  const float tube = std::max(0.1f, size.z / 2);
  const float major = size.x / 2;
  const float postTop = std::max(0.2f, size.y - major - tube);
  for (const float side : {-1.0f, 1.0f}) {
    AppendMesh(m, MakeCylinder(tube, postTop, std::max(8, segments / 2)),
               Place({side * major, postTop / 2, 0}));
    AppendMesh(m, MakeRoundedBox({tube * 3, 0.3f, tube * 3}, 0.1f, 1),
               Place({side * major, 0.15f, 0}));
  }
  // The ring lies in xz; turned about x it stands in the xy plane over the posts.
  AddTorus(m, Place({0, postTop, 0}, glm::vec3(1), {-90, 0, 0}), major, tube, 0, kPi, segments);
  return m;
}

}  // namespace

uint32_t AddVertex(MeshData& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
  return mesh_build::Add(m, p, n, uv);
}

void AddFacing(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
  const glm::vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
  const glm::vec3 face = glm::cross(pb - pa, pc - pa);
  if (glm::length(face) < 1e-9f) return;
  const glm::vec3 out = m.normals[a] + m.normals[b] + m.normals[c];
  if (glm::dot(face, out) >= 0) {
    m.indices.insert(m.indices.end(), {a, b, c});
  } else {
    m.indices.insert(m.indices.end(), {a, c, b});
  }
}

void AddGrid(MeshData& m, int rows, int cols,
             const std::function<SurfaceSample(float, float)>& at) {
  const auto first = static_cast<uint32_t>(m.positions.size());
  for (int i = 0; i <= rows; ++i) {
    for (int j = 0; j <= cols; ++j) {
      const float u = static_cast<float>(j) / static_cast<float>(cols);
      const float v = static_cast<float>(i) / static_cast<float>(rows);
      const SurfaceSample s = at(u, v);
      AddVertex(m, s.position, s.normal, {u, v});
    }
  }
  const auto stride = static_cast<uint32_t>(cols + 1);
  for (uint32_t i = 0; i < static_cast<uint32_t>(rows); ++i) {
    for (uint32_t j = 0; j < static_cast<uint32_t>(cols); ++j) {
      const uint32_t a = first + i * stride + j, b = a + 1, d = a + stride, c = d + 1;
      AddFacing(m, a, b, c);
      AddFacing(m, a, c, d);
    }
  }
}

void AddFan(MeshData& m, const std::vector<glm::vec3>& points, const glm::vec3& normal) {
  if (points.size() < 3) return;
  const auto first = static_cast<uint32_t>(m.positions.size());
  for (const glm::vec3& p : points) AddVertex(m, p, normal, {0.5f, 0.5f});
  for (uint32_t i = 1; i + 1 < points.size(); ++i) AddFacing(m, first, first + i, first + i + 1);
}

glm::mat4 Place(const glm::vec3& at, const glm::vec3& scale, const glm::vec3& eulerDegrees) {
  glm::mat4 t = glm::translate(glm::mat4(1), at);
  t = glm::rotate(t, glm::radians(eulerDegrees.y), {0, 1, 0});
  t = glm::rotate(t, glm::radians(eulerDegrees.x), {1, 0, 0});
  t = glm::rotate(t, glm::radians(eulerDegrees.z), {0, 0, 1});
  return glm::scale(t, scale);
}

void AddEllipsoid(MeshData& m, const glm::vec3& centre, const glm::vec3& radii,
                  const glm::vec3& eulerDegrees, int segments) {
  AppendMesh(m, MakeSphere(1.0f, std::max(4, segments / 2), segments),
             Place(centre, radii, eulerDegrees));
}

void AddLimb(MeshData& m, const glm::vec3& from, const glm::vec3& to, float r, int segments,
             int rings) {
  const glm::vec3 axis = to - from;
  const float length = glm::length(axis);
  if (length < 1e-6f) return;
  const glm::vec3 y = axis / length;
  const glm::vec3 helper = std::abs(y.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 x = glm::normalize(glm::cross(helper, y));
  const glm::vec3 z = glm::cross(x, y);
  glm::mat4 t(1);
  t[0] = glm::vec4(x, 0);
  t[1] = glm::vec4(y, 0);
  t[2] = glm::vec4(z, 0);
  t[3] = glm::vec4((from + to) * 0.5f, 1);
  AppendMesh(m, MakeCapsule(r, length + 2 * r, rings, segments), t);
}

MeshData MakeRoundedBox(glm::vec3 size, float radius, int steps) {
  for (int a = 0; a < 3; ++a)
    if (!(std::isfinite(size[a]) && size[a] > 0)) size[a] = 1;
  const glm::vec3 half = size * 0.5f;
  const float minHalf = std::min({half.x, half.y, half.z});
  radius = std::clamp(std::isfinite(radius) ? radius : 0.0f, 0.0f, minHalf * 0.98f);
  steps = std::clamp(steps, 1, 8);
  const glm::vec3 inner = half - glm::vec3(radius);
  // Grid coordinates along an axis: across the rounded edge, the flat middle, the other edge.
  const auto coords = [&](float h) {
    std::vector<float> c;
    const float in = h - radius;
    for (int k = 0; k <= steps; ++k)
      c.push_back(
          -in - radius * std::cos(0.5f * kPi * static_cast<float>(k) / static_cast<float>(steps)));
    for (int k = 0; k <= steps; ++k)
      c.push_back(
          in + radius * std::sin(0.5f * kPi * static_cast<float>(k) / static_cast<float>(steps)));
    return c;
  };
  MeshData m;
  for (const auto& [n, u, v] : mesh_build::BoxFaces()) {
    const glm::vec3 au = glm::abs(u), av = glm::abs(v), an = glm::abs(n);
    const std::vector<float> cu = coords(glm::dot(half, au)), cv = coords(glm::dot(half, av));
    const float hn = glm::dot(half, an);
    const auto first = static_cast<uint32_t>(m.positions.size());
    for (size_t i = 0; i < cv.size(); ++i) {
      for (size_t j = 0; j < cu.size(); ++j) {
        const glm::vec3 p = n * hn + u * cu[j] + v * cv[i];
        const glm::vec3 core = glm::clamp(p, -inner, inner);
        const glm::vec3 d = p - core;
        const glm::vec3 normal = glm::length(d) > 1e-7f ? glm::normalize(d) : n;
        const glm::vec2 uv((cu[j] / glm::dot(half, au) + 1) * 0.5f,
                           (cv[i] / glm::dot(half, av) + 1) * 0.5f);
        AddVertex(m, core + normal * radius, normal, uv);
      }
    }
    const auto cols = static_cast<uint32_t>(cu.size());
    for (uint32_t i = 0; i + 1 < cv.size(); ++i) {
      for (uint32_t j = 0; j + 1 < cols; ++j) {
        const uint32_t a = first + i * cols + j, b = a + 1, d = a + cols, c = d + 1;
        AddFacing(m, a, b, c);
        AddFacing(m, a, c, d);
      }
    }
  }
  return m;
}

MeshData MakeDisc(int segments) {
  segments = std::max(segments, 3);
  MeshData m;
  // Rings at a fifth, three fifths and all of the radius, so a fade worked out per vertex
  // still looks round and soft.
  const uint32_t centre = AddVertex(m, {0, 0, 0}, {0, 1, 0}, {0.5f, 0.5f});
  AddGrid(m, 3, segments, [](float u, float v) {
    constexpr float kRings[] = {0.2f, 0.6f, 0.8f, 1.0f};
    const float phi = 2 * kPi * u;
    const float r = 0.5f * kRings[static_cast<int>(std::lround(v * 3))];
    return SurfaceSample{{r * std::cos(phi), 0, r * std::sin(phi)}, {0, 1, 0}};
  });
  // AddGrid's uvs are grid coordinates; a disc's run out from the middle instead.
  for (size_t i = 1; i < m.positions.size(); ++i)
    m.uvs[i] = glm::vec2(0.5f) + glm::vec2(m.positions[i].x, m.positions[i].z);
  for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j)
    AddFacing(m, centre, centre + 1 + j, centre + 2 + j);
  return m;
}

void AppendMesh(MeshData& into, const MeshData& part, const glm::mat4& transform) {
  const auto offset = static_cast<uint32_t>(into.positions.size());
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(transform));
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
  for (size_t i = 0; i < part.positions.size(); ++i) {
    into.positions.push_back(glm::vec3(transform * glm::vec4(part.positions[i], 1)));
    const glm::vec3 n =
        i < part.normals.size() ? normalMatrix * part.normals[i] : glm::vec3(0, 1, 0);
    const float length = glm::length(n);
    into.normals.push_back(length > 1e-8f ? n / length : glm::vec3(0, 1, 0));
    into.uvs.push_back(i < part.uvs.size() ? part.uvs[i] : glm::vec2(0));
  }
  for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    const uint32_t a = part.indices[i] + offset, b = part.indices[i + 1] + offset,
                   c = part.indices[i + 2] + offset;
    if (mirrored) {
      into.indices.insert(into.indices.end(), {a, c, b});
    } else {
      into.indices.insert(into.indices.end(), {a, b, c});
    }
  }
}

namespace {

std::map<std::string, ShapeBuilder, std::less<>>& Registered() {
  static std::map<std::string, ShapeBuilder, std::less<>> shapes;
  return shapes;
}

}  // namespace

bool RegisterShape(std::string_view name, ShapeBuilder build) {
  if (!build || IsSizedShape(name) || name == "disc" || name == "dome" || name == "torus")
    return false;
  return Registered().emplace(std::string(name), build).second;
}

bool IsSizedShape(std::string_view name) {
  return name == "roundbox" || name == "poolrim" || name == "bolts" || name == "blade" ||
         name == "arch" || name == "pit";
}

std::optional<MeshData> MakeShape(std::string_view name, glm::vec3 size, int segments) {
  segments = std::max(segments, 6);
  for (int a = 0; a < 3; ++a)
    if (!(std::isfinite(size[a]) && size[a] > 0)) size[a] = 1;
  if (name == "roundbox")
    return MakeRoundedBox(size, std::min(0.25f, 0.3f * std::min({size.x, size.y, size.z})), 1);
  if (name == "poolrim") return PoolRim(size);
  if (name == "pit") return Pit(size);
  if (name == "bolts") return Bolts(size);
  if (name == "blade") return Blade(size);
  if (name == "arch") return Arch(size, segments);
  if (name == "disc") return MakeDisc(segments);
  if (name == "dome") return Dome(segments);
  if (name == "torus") {
    MeshData m;
    AddTorus(m, glm::mat4(1), 0.35f, 0.15f, 0, 2 * kPi, segments);
    return m;
  }
  const auto& shapes = Registered();
  if (auto it = shapes.find(name); it != shapes.end()) return it->second(segments);
  return std::nullopt;
}

}  // namespace lp
