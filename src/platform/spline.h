// Spline path components: a Bezier path on a scene object (its vertex path in world space), the
// path follower that stores a distance along a path, and the road mesh built along a path.
//   const VertexPath& path = bezier->Path();
//   glm::vec3 p = follower->GetPosition(follower->distanceTravelled);
#pragma once

#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/component.h"
#include "platform/material.h"
#include "platform/object.h"
#include "platform/road_mesh.h"
#include "platform/spline_math.h"

namespace lp {

class BezierPath final : public Component {
 public:
  // Either anchors (control points placed automatically) or full Bezier points, in local space.
  std::vector<glm::vec3> anchors;
  std::vector<glm::vec3> points;
  bool isClosed = false;
  float controlSpacing = 0.5f;
  float vertexSpacing = VertexPath::kDefaultVertexSpacing;

  // The world-space vertex path; rebuilt when the data or the object's placement changed.
  const VertexPath& Path();
  float Length() { return Path().Length(); }
  void MarkChanged() { built_ = false; }  // after editing anchors or points from code

 private:
  VertexPath path_;
  glm::mat4 builtWith_{0.0f};
  bool built_ = false;
};

class PathFollower final : public Component {
 public:
  Weak<BezierPath> pathCreator;  // the path to follow
  EndOfPathInstruction endOfPathInstruction = EndOfPathInstruction::Stop;
  float speed = 0;              // world units per physics step second; 0 keeps it still
  bool isCar = false;           // runs the path backwards
  float distanceTravelled = 0;  // world units along the path

  // The world point at `distance` along the path under the end-of-path rule; the object's own
  // position when it has no path.
  glm::vec3 GetPosition(float distance) const;
  glm::quat GetRotation(float distance) const;

  void FixedUpdate() override;
};

// Builds the road surface along the Bezier path on the same object into its MeshFilter.
class RoadMeshCreator final : public Component {
 public:
  float roadWidth = 4;
  float thickness = 0.15f;
  bool flattenSurface = true;
  float textureTiling = 1;
  float ringTurnDegrees = 2;  // the path is sampled finely for following; the road needs less
  float maxRingSpacing = 4;
  MaterialPtr roadMaterial;

  void TriggerUpdate();  // rebuilds the mesh now from the current path
  size_t TriangleCount() const;
};

}  // namespace lp
