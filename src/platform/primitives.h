// Primitive meshes, centred on the origin: box, UV sphere, cylinder and capsule (both along y)
// and a quad.
//   lp::MeshData cube = lp::MakeBox({1, 2, 1});
//   lp::MeshData m = lp::MakePrimitive("capsule");   // empty for an unknown name
// All of them: normals unit length and outward, uvs in [0, 1], and for each triangle (a, b, c)
// cross(b - a, c - a) points along the outward normal (counter-clockwise seen from outside).
// No triangle is degenerate (sphere and capsule poles use one triangle per segment). Flat faces
// (box faces, cylinder caps, quad) have their own vertices; round surfaces repeat the seam
// column so that u runs 0..1. Sizes that are not > 0 (or not finite) fall back to the defaults;
// too few rings / segments are raised to the minimum (sphere 2 / 3, capsule 1 / 3, cylinder 3).
// Each returned mesh carries a revision never handed out before (see MeshData), so a renderer
// never mistakes it for an earlier mesh.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>

#include "platform/mesh.h"

namespace lp {

// Axis-aligned box from -size/2 to size/2; 24 vertices, 12 triangles. Each face's uv spans 0..1.
MeshData MakeBox(glm::vec3 size = {1, 1, 1});
// rings = bands from pole to pole, segments = slices around y. u runs 0..1 around y, starting
// at +x and turning towards +z; v runs 0 (bottom pole) .. 1 (top pole).
MeshData MakeSphere(float radius = 0.5f, int rings = 12, int segments = 24);
// From y = -height/2 to height/2, with flat caps (cap uvs: the xz plane mapped into 0..1).
MeshData MakeCylinder(float radius = 0.5f, float height = 2, int segments = 24);
// Total height includes both hemispheres (a height below 2 * radius is raised to 2 * radius, a
// sphere); rings = bands in each hemisphere. v runs 0..1 bottom to top by arc length.
MeshData MakeCapsule(float radius = 0.5f, float height = 2, int rings = 8, int segments = 24);
// In the xy plane (z = 0) from -size/2 to size/2, facing -z: its normal is (0, 0, -1), so it is
// seen from a camera at negative z looking along +z. uv (0,0) at (-x, -y), (1,1) at (+x, +y).
MeshData MakeQuad(glm::vec2 size = {1, 1});
// "box", "sphere", "cylinder", "capsule" or "quad" with default sizes; anything else (the name
// is case-sensitive) gives an empty MeshData, which the caller reports.
// `segments` around the round primitives (24 when below 3); small objects look as round with
// fewer, and every vertex costs on a phone.
MeshData MakePrimitive(std::string_view name, int segments = 24);

}  // namespace lp
