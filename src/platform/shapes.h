// The game's shapes, built in code from the primitives: rounded boxes, blob-shadow discs, lip
// lobes, eyes, a bug, a heart, a hand, pool rims, bolts, blades, arches, food icons.
//   lp::MeshData plank = lp::MakeRoundedBox({5, 1.2f, 0.3f}, 0.12f);
//   std::optional<lp::MeshData> m = lp::MakeShape("hand", {1, 1, 1});   // nullopt: no such shape
// Every shape keeps the primitives' rules: unit outward normals, uvs in [0, 1], counter-clockwise
// triangles seen from outside. Characters face -z (towards the camera behind the runner) with y
// up; flat things (discs, pools) lie in the xz plane facing +y.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string_view>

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

// A named shape. Shapes listed as sized take `size` as their real extent and keep rounded
// parts round at any proportion; the others are built at unit size and stretched by `size`.
// nullopt for an unknown name.
//   sized: "roundbox", "poolrim", "bolts", "blade", "arch", "pit" (the walls of a hole whose
//          floor is min(0.45, 18% of each side) in from its rim, on every side alike)
//   stretched: "disc", "lips", "eyes", "pupils", "lids", "beetle", "heart", "hand", "torus",
//              "dome"
std::optional<MeshData> MakeShape(std::string_view name, glm::vec3 size, int segments = 16);
// Whether MakeShape builds this name at its real size (the caller must not stretch it again).
bool IsSizedShape(std::string_view name);

}  // namespace lp
