// Bezier path, path follower and road mesh components on top of the spline geometry.
#include "platform/spline.h"

#include "platform/game_time.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene_object.h"

namespace lp {

// Components that put sampled Bezier paths to use in a scene: BezierPath samples its points on
// demand, PathFollower moves its object along the result, and RoadMeshCreator lays a mesh over it.
// All of them go through Path(), which resamples when nothing is built yet or the object's world
// matrix has changed. The returned reference is to the cached path, whose contents a later rebuild
// replaces.
const VertexPath& BezierPath::Path() {
  const glm::mat4& placement = GetTransform().LocalToWorldMatrix();
  if (built_ && placement == builtWith_) return path_;
  BezierPathData data;
  if (!points.empty()) {
    data.points = points;
    data.isClosed = isClosed;
  } else {
    data = BezierPathData::FromAnchors(anchors, isClosed, controlSpacing);
  }
  // The path is still built and marked as built, so this error is logged once per rebuild and not
  // on each call.
  if (data.NumSegments() == 0)
    Debug::LogError("path on '" + Name() + "' has no segment: it needs two anchors or four points");
  path_ = VertexPath(data, placement, vertexSpacing);
  builtWith_ = placement;
  built_ = true;
  return path_;
}

glm::vec3 PathFollower::GetPosition(float distance) const {
  BezierPath* path = pathCreator.Get();
  if (!path) return GetTransform().Position();
  return path->Path().GetPointAtDistance(distance, endOfPathInstruction);
}

glm::quat PathFollower::GetRotation(float distance) const {
  BezierPath* path = pathCreator.Get();
  if (!path) return GetTransform().Rotation();
  return path->Path().GetRotationAtDistance(distance, endOfPathInstruction);
}

void PathFollower::FixedUpdate() {
  if (speed == 0 || !pathCreator) return;
  // Cars count the distance downwards: at speed 10 and a 0.02 s step it changes by -0.2. The sum
  // is not wrapped here; the end-of-path rule maps it on lookup.
  distanceTravelled += (isCar ? -speed : speed) * Time::FixedDeltaTime();
  GetTransform().SetPosition(GetPosition(distanceTravelled));
}

void RoadMeshCreator::TriggerUpdate() {
  auto* bezier = GetComponent<BezierPath>();
  if (!bezier) {
    Debug::LogError("road on '" + Name() + "' has no path to follow");
    return;
  }
  // Existing components are reused, so repeated updates do not pile up filters and renderers.
  auto* filter = GetComponent<MeshFilter>();
  if (!filter) filter = Owner().AddComponent<MeshFilter>();
  auto* renderer = GetComponent<MeshRenderer>();
  if (!renderer) renderer = Owner().AddComponent<MeshRenderer>();
  if (roadMaterial) renderer->material = roadMaterial;
  RoadMeshSettings settings;
  settings.roadWidth = roadWidth;
  settings.thickness = thickness;
  settings.flattenSurface = flattenSurface;
  settings.textureTiling = textureTiling;
  settings.ringTurnDegrees = ringTurnDegrees;
  settings.maxRingSpacing = maxRingSpacing;
  filter->mesh = std::make_shared<MeshData>(
      BuildRoadMesh(bezier->Path(), settings, GetTransform().WorldToLocalMatrix()));
  filter->mesh->revision = NextMeshRevision();
}

size_t RoadMeshCreator::TriangleCount() const {
  auto* filter = GetComponent<MeshFilter>();
  return filter && filter->mesh ? filter->mesh->TriangleCount() : 0;
}

}  // namespace lp
