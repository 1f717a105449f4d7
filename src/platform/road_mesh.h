// Road mesh: a solid strip of road built along a vertex path, for the runner's track.
//   lp::VertexPath path(bezier, roadObjectLocalToWorld);
//   lp::MeshData mesh = lp::BuildRoadMesh(path, {}, glm::inverse(roadObjectLocalToWorld));
// The path runs along the middle of the top surface; the road hangs `thickness` below it.
#pragma once

#include <glm/mat4x4.hpp>

#include "platform/mesh.h"
#include "platform/spline_math.h"

namespace lp {

struct RoadMeshSettings {
  float roadWidth = 4;         // world units, the path in the middle (points at +-roadWidth/2)
  float thickness = 0.15f;     // world units below the top surface; <= 0 builds the top face only
  bool flattenSurface = true;  // sideways vector kept horizontal: the road never rolls
  float textureTiling = 1;     // uv.y = distance * textureTiling / roadWidth
  // > 0: path vertices are skipped until the road has turned this many degrees (or run
  // maxRingSpacing), so straights cost a few long quads instead of hundreds of thin ones.
  float ringTurnDegrees = 0;
  float maxRingSpacing = 4;  // world units; only with ringTurnDegrees > 0
};

// Faces (each with its own vertices, so edges are sharp):
//   top      normal = the surface up (cross(tangent, sideways)), uv.x 0 at the left edge .. 1 right
//   underside, left wall, right wall (uv.x 0 at the top edge .. 1 at the bottom on the walls)
//   end caps at the start and end of an open path (uv 0..1 across and down)
// uv.y runs with distance along the path on all but the caps (it is not limited to [0, 1]).
// A closed path gets no caps; its last ring of vertices sits exactly on the first one.
// Vertices and normals are put into the road object's local space by worldToLocal (normals by
// its inverse transpose; a mirroring matrix keeps the winding counter-clockwise from outside).
// Winding: for a triangle (a, b, c), cross(b - a, c - a) points along the outward normal.
// An empty result for a degenerate path (fewer than 2 points or zero length) or a roadWidth that
// is not > 0. The returned mesh carries a revision never handed out before (see MeshData), so
// a rebuilt road is never mistaken for the one it replaces.
MeshData BuildRoadMesh(const VertexPath& path, const RoadMeshSettings& s,
                       const glm::mat4& worldToLocal = glm::mat4(1.0f));

}  // namespace lp
