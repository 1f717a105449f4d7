// Field tables of the engine's own components, so scenes and templates can use them.
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scene_loader.h"
#include "platform/spline.h"
#include "platform/ui_rect.h"

namespace lp {

LP_REGISTER_COMPONENT(SphereCollider, LP_FIELD(SphereCollider, isTrigger),
                      LP_FIELD(SphereCollider, center), LP_FIELD(SphereCollider, radius));
LP_REGISTER_COMPONENT(BoxCollider, LP_FIELD(BoxCollider, isTrigger), LP_FIELD(BoxCollider, center),
                      LP_FIELD(BoxCollider, size));
LP_REGISTER_COMPONENT(Rigidbody, LP_FIELD(Rigidbody, isKinematic), LP_FIELD(Rigidbody, useGravity),
                      LP_FIELD(Rigidbody, velocity));
LP_REGISTER_COMPONENT(RectTransform, LP_FIELD(RectTransform, anchorMin),
                      LP_FIELD(RectTransform, anchorMax), LP_FIELD(RectTransform, pivot),
                      LP_FIELD(RectTransform, sizeDelta), LP_FIELD(RectTransform, raycastTarget));
LP_REGISTER_COMPONENT(Canvas, LP_FIELD(Canvas, referenceResolution),
                      LP_FIELD(Canvas, sortingOrder));
LP_REGISTER_COMPONENT(MeshFilter, LP_FIELD(MeshFilter, primitive), LP_FIELD(MeshFilter, size),
                      LP_FIELD(MeshFilter, segments));
LP_REGISTER_COMPONENT(MeshRenderer, LP_FIELD(MeshRenderer, material),
                      LP_FIELD(MeshRenderer, castShadows));
LP_REGISTER_COMPONENT(Camera, LP_FIELD(Camera, fieldOfView), LP_FIELD(Camera, nearClipPlane),
                      LP_FIELD(Camera, farClipPlane), LP_FIELD(Camera, backgroundColor),
                      LP_FIELD(Camera, groundColor));
LP_REGISTER_COMPONENT(Light, LP_FIELD(Light, color), LP_FIELD(Light, intensity),
                      LP_FIELD(Light, ambient));
LP_REGISTER_COMPONENT(TextMesh, LP_FIELD(TextMesh, text), LP_FIELD(TextMesh, characterSize),
                      LP_FIELD(TextMesh, color), LP_FIELD(TextMesh, billboard));
LP_REGISTER_COMPONENT(Animator, LP_FIELD(Animator, initialState));
LP_REGISTER_COMPONENT(ParticleSystem, LP_FIELD(ParticleSystem, playOnAwake),
                      LP_FIELD(ParticleSystem, duration), LP_FIELD(ParticleSystem, burstCount),
                      LP_FIELD(ParticleSystem, startSpeed), LP_FIELD(ParticleSystem, startSize),
                      LP_FIELD(ParticleSystem, startColor), LP_FIELD(ParticleSystem, loop));
LP_REGISTER_COMPONENT(BezierPath, LP_FIELD(BezierPath, anchors), LP_FIELD(BezierPath, points),
                      LP_FIELD(BezierPath, isClosed), LP_FIELD(BezierPath, controlSpacing),
                      LP_FIELD(BezierPath, vertexSpacing));
LP_REGISTER_COMPONENT(PathFollower, LP_FIELD(PathFollower, pathCreator),
                      LP_FIELD(PathFollower, endOfPathInstruction), LP_FIELD(PathFollower, speed),
                      LP_FIELD(PathFollower, isCar), LP_FIELD(PathFollower, distanceTravelled));
LP_REGISTER_COMPONENT(RoadMeshCreator, LP_FIELD(RoadMeshCreator, roadWidth),
                      LP_FIELD(RoadMeshCreator, thickness),
                      LP_FIELD(RoadMeshCreator, flattenSurface),
                      LP_FIELD(RoadMeshCreator, textureTiling),
                      LP_FIELD(RoadMeshCreator, ringTurnDegrees),
                      LP_FIELD(RoadMeshCreator, maxRingSpacing),
                      LP_FIELD(RoadMeshCreator, roadMaterial));

}  // namespace lp
