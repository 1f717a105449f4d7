// Field tables of the engine's own components, so scenes and templates can use them.
#include "platform/animation.h"
#include "platform/asset_limits.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scene_loader.h"
#include "platform/spline.h"
#include "platform/ui_rect.h"

namespace lp {

namespace L = AssetLimits;
// Registers the engine's own component types during static initialisation, each with the table of
// fields that scene data may set. A type is registered under its class name as text, so renaming a
// class also changes the name that scene data has to use. Bounded entries carry a lowest and a
// highest value, mostly built from the shared extent, while plain entries declare no range here.
// The extent is held as a double, so it can be negated or multiplied within the tables.
constexpr double kExtent = L::kMaxExtent;

// The centre may lie on either side of the origin, but the radius starts at 0.
LP_REGISTER_COMPONENT(SphereCollider, LP_FIELD(SphereCollider, isTrigger),
                      LP_BOUNDED_FIELD(SphereCollider, center, -kExtent, kExtent),
                      LP_BOUNDED_FIELD(SphereCollider, radius, 0, kExtent));
// Unlike the sphere's radius, size may be negative within its bound, so code that reads it cannot
// assume positive sides.
LP_REGISTER_COMPONENT(BoxCollider, LP_FIELD(BoxCollider, isTrigger),
                      LP_BOUNDED_FIELD(BoxCollider, center, -kExtent, kExtent),
                      LP_BOUNDED_FIELD(BoxCollider, size, -kExtent, kExtent));
LP_REGISTER_COMPONENT(Rigidbody, LP_FIELD(Rigidbody, isKinematic), LP_FIELD(Rigidbody, useGravity),
                      LP_BOUNDED_FIELD(Rigidbody, velocity, -kExtent, kExtent));
LP_REGISTER_COMPONENT(RectTransform, LP_FIELD(RectTransform, anchorMin),
                      LP_FIELD(RectTransform, anchorMax), LP_FIELD(RectTransform, pivot),
                      LP_BOUNDED_FIELD(RectTransform, sizeDelta, -kExtent, kExtent),
                      LP_FIELD(RectTransform, raycastTarget));
// The range starts at 1, which puts a zero resolution outside it.
LP_REGISTER_COMPONENT(Canvas, LP_BOUNDED_FIELD(Canvas, referenceResolution, 1, kExtent),
                      LP_FIELD(Canvas, sortingOrder));
// Segments have a lower limit of their own as well as an upper one, while size accepts either
// sign.
LP_REGISTER_COMPONENT(MeshFilter, LP_FIELD(MeshFilter, primitive),
                      LP_BOUNDED_FIELD(MeshFilter, size, -kExtent, kExtent),
                      LP_BOUNDED_FIELD(MeshFilter, segments, L::kMinSegments, L::kMaxSegments));
LP_REGISTER_COMPONENT(MeshRenderer, LP_FIELD(MeshRenderer, material),
                      LP_FIELD(MeshRenderer, castShadows));
// The far plane may reach ten times the extent, so a view can take in more than the range allowed
// for a single coordinate. Each plane is checked against its own range, not against the other.
LP_REGISTER_COMPONENT(Camera, LP_FIELD(Camera, fieldOfView),
                      LP_BOUNDED_FIELD(Camera, nearClipPlane, 0, kExtent),
                      LP_BOUNDED_FIELD(Camera, farClipPlane, 0, 10 * kExtent),
                      LP_FIELD(Camera, backgroundColor), LP_FIELD(Camera, groundColor));
LP_REGISTER_COMPONENT(Light, LP_FIELD(Light, color), LP_FIELD(Light, intensity),
                      LP_FIELD(Light, ambient));
LP_REGISTER_COMPONENT(TextMesh, LP_FIELD(TextMesh, text),
                      LP_BOUNDED_FIELD(TextMesh, characterSize, 0, kExtent),
                      LP_FIELD(TextMesh, color), LP_FIELD(TextMesh, billboard));
LP_REGISTER_COMPONENT(Animator, LP_FIELD(Animator, initialState));
// Duration, burst count and start size begin at 0, while start speed may be negative. A duration
// of 0 is in range: a system that does not loop then stops playing at its next Update.
LP_REGISTER_COMPONENT(ParticleSystem, LP_FIELD(ParticleSystem, playOnAwake),
                      LP_BOUNDED_FIELD(ParticleSystem, duration, 0, L::kMaxSeconds),
                      LP_BOUNDED_FIELD(ParticleSystem, burstCount, 0, L::kMaxBurstCount),
                      LP_BOUNDED_FIELD(ParticleSystem, startSpeed, -kExtent, kExtent),
                      LP_BOUNDED_FIELD(ParticleSystem, startSize, 0, kExtent),
                      LP_FIELD(ParticleSystem, startColor), LP_FIELD(ParticleSystem, loop));
// The list entries take a maximum number of points first, then the range for the values. Vertex
// spacing starts at kMinSpacing, whereas control spacing may go down to 0.
LP_REGISTER_COMPONENT(
    BezierPath, LP_BOUNDED_LIST_FIELD(BezierPath, anchors, L::kMaxPathPoints, -kExtent, kExtent),
    LP_BOUNDED_LIST_FIELD(BezierPath, points, L::kMaxPathPoints, -kExtent, kExtent),
    LP_FIELD(BezierPath, isClosed), LP_BOUNDED_FIELD(BezierPath, controlSpacing, 0, kExtent),
    LP_BOUNDED_FIELD(BezierPath, vertexSpacing, L::kMinSpacing, kExtent));
// Speed and distance travelled are both signed, so scene data may give a follower a backward speed
// or a negative starting distance.
LP_REGISTER_COMPONENT(PathFollower, LP_FIELD(PathFollower, pathCreator),
                      LP_FIELD(PathFollower, endOfPathInstruction),
                      LP_BOUNDED_FIELD(PathFollower, speed, -kExtent, kExtent),
                      LP_FIELD(PathFollower, isCar),
                      LP_BOUNDED_FIELD(PathFollower, distanceTravelled, -kExtent, kExtent));
// Thickness borrows the width's upper limit in both directions, so it can be zero or negative,
// whereas the width has a minimum. Ring spacing shares its lower limit with the path's vertex
// spacing.
LP_REGISTER_COMPONENT(RoadMeshCreator,
                      LP_BOUNDED_FIELD(RoadMeshCreator, roadWidth, L::kMinRoadWidth,
                                       L::kMaxRoadWidth),
                      LP_BOUNDED_FIELD(RoadMeshCreator, thickness, -L::kMaxRoadWidth,
                                       L::kMaxRoadWidth),
                      LP_FIELD(RoadMeshCreator, flattenSurface),
                      LP_BOUNDED_FIELD(RoadMeshCreator, textureTiling, 0, kExtent),
                      LP_FIELD(RoadMeshCreator, ringTurnDegrees),
                      LP_BOUNDED_FIELD(RoadMeshCreator, maxRingSpacing, L::kMinSpacing, kExtent),
                      LP_FIELD(RoadMeshCreator, roadMaterial));

}  // namespace lp
