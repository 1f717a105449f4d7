// Shapes built in code from the primitives: rounded boxes, blob-shadow discs, pool rims, bolts,
// blades, arches, domes, rings; the kit they are built with; and the names a game registers for
// shapes of its own (its characters), which MakeShape then builds like the engine's.
//   lp::MeshData plank = lp::MakeRoundedBox({5, 1.2f, 0.3f}, 0.12f);
//   std::optional<lp::MeshData> m = lp::MakeShape("arch", {3, 4, 0.3f});  // nullopt: no such shape
// Every shape keeps the primitives' rules: unit outward normals, uvs in [0, 1], counter-clockwise
// triangles seen from outside. Characters face -z (towards the camera behind the runner) with y
// up; flat things (discs, pools) lie in the xz plane facing +y.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/mesh.h"

namespace lp {

// A box from -size/2 to size/2 whose edges are rounded by `radius` (clamped to half the
// smallest side), with `steps` rows across each rounded edge. Smooth normals, so it shades as a
// soft block rather than a slab.
MeshData MakeRoundedBox(glm::vec3 size, float radius, int steps = 3);
// A flat disc of diameter 1 facing +y, in rings; uv (0.5, 0.5) at the centre and 0.5 away on
// the rim, so a shader can fade it by distance from the centre.
MeshData MakeDisc(int segments = 20);

// Appends `part` to `into`, moved by `transform` (normals by its inverse transpose).
void AppendMesh(MeshData& into, const MeshData& part, const glm::mat4& transform);

// The kit. A surface is a grid of (position, normal) samples whose triangles are turned to face
// along the samples' normals, so a shape only says where its surface is and which way is out.
struct SurfaceSample {
  glm::vec3 position;
  glm::vec3 normal;
};
// Appends a vertex and returns its index; a zero normal points up, uvs are clamped to [0, 1].
uint32_t AddVertex(MeshData& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv);
// Adds the triangle unless it has no area, wound so that it faces along its vertices' normals.
void AddFacing(MeshData& m, uint32_t a, uint32_t b, uint32_t c);
// rows x cols samples from `at(u, v)` with u, v in [0, 1]; neighbouring samples make quads.
void AddGrid(MeshData& m, int rows, int cols, const std::function<SurfaceSample(float, float)>& at);
// A flat polygon (convex, or star-shaped about its first point) with one normal.
void AddFan(MeshData& m, const std::vector<glm::vec3>& points, const glm::vec3& normal);
// Moved to `at`, turned by `eulerDegrees` (y, then x, then z) and scaled.
glm::mat4 Place(const glm::vec3& at, const glm::vec3& scale = glm::vec3(1),
                const glm::vec3& eulerDegrees = glm::vec3(0));
void AddEllipsoid(MeshData& m, const glm::vec3& centre, const glm::vec3& radii,
                  const glm::vec3& eulerDegrees = glm::vec3(0), int segments = 14);
// A capsule of radius r from `from` to `to`.
void AddLimb(MeshData& m, const glm::vec3& from, const glm::vec3& to, float r, int segments = 8,
             int rings = 2);

// A game's own shape, built at unit size from the segment count MakeShape was given (at least
// 6) and stretched to the size asked for.
using ShapeBuilder = MeshData (*)(int segments);
// Makes `name` a shape MakeShape builds. False (and nothing changes) when the name is taken,
// by the engine or by an earlier registration, or `build` is null.
bool RegisterShape(std::string_view name, ShapeBuilder build);

// A named shape. Shapes listed as sized take `size` as their real extent and keep rounded
// parts round at any proportion; the others are built at unit size and stretched by `size`.
// nullopt for an unknown name.
//   sized: "roundbox", "poolrim", "bolts", "blade", "arch", "pit" (the walls of a hole whose
//          floor is min(0.45, 18% of each side) in from its rim, on every side alike)
//   stretched: "disc", "torus", "dome", and every registered shape
std::optional<MeshData> MakeShape(std::string_view name, glm::vec3 size, int segments = 16);
// Whether MakeShape builds this name at its real size (the caller must not stretch it again).
bool IsSizedShape(std::string_view name);

}  // namespace lp
