// Spline paths: cubic Bezier data (what level designers write) and the vertex path sampled from
// it (what the game queries every frame: point, direction and rotation at a distance).
//   auto bezier = lp::BezierPathData::FromAnchors({{0, 0, 0}, {0, 0, 50}, {10, 0, 100}}, false);
//   lp::VertexPath path(bezier, objectLocalToWorld);       // world-space, vertices 0.1 apart
//   glm::vec3 p = path.GetPointAtDistance(runnerDistance, lp::EndOfPathInstruction::Stop);
//   glm::quat q = path.GetRotationAtDistance(runnerDistance, lp::EndOfPathInstruction::Stop);
// Axes as everywhere in the engine: x right, y up, z forward.
#pragma once

#include <array>
#include <cstddef>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace lp {

// What a query does with a distance outside [0, Length()]:
//   Loop    wraps: d mod Length(); a negative d counts back from the end (-1 -> Length() - 1).
//   Reverse ping-pongs with period 2 * Length(): 0..L..0..L; a negative d mirrors (-1 -> 1).
//   Stop    clamps to [0, Length()].
enum class EndOfPathInstruction { Loop, Reverse, Stop };

// Cubic Bezier segments in the path's local space, laid out
//   anchor, control, control, anchor, control, control, anchor, ...
// An open path has 3n + 1 points (n segments). A closed path has 3n points: the last segment is
// points[3n-3], points[3n-2], points[3n-1], points[0]. Points past the last whole segment are
// ignored (an open path of 5 points has one segment).
struct BezierPathData {
  std::vector<glm::vec3> points;
  bool isClosed = false;

  size_t NumSegments() const;
  // The four points of segment i (anchor, control, control, anchor); i is clamped to the last
  // segment. With no segment at all: four copies of points[0], or of the zero vector.
  std::array<glm::vec3, 4> GetSegment(size_t i) const;
  // Point of segment i at t in [0, 1] (t is clamped).
  glm::vec3 EvaluateSegment(size_t i, float t) const;
  // First derivative d/dt of segment i at t in [0, 1] (t is clamped).
  glm::vec3 EvaluateSegmentDerivative(size_t i, float t) const;

  // A smooth path through the anchors with control points placed automatically. The tangent at
  // an anchor points from the previous anchor to the next; each handle is
  // controlSpacing * 2/3 * (distance to that neighbour) long, so 0.5 matches a uniform
  // Catmull-Rom spline on evenly spaced anchors and uneven spacing does not overshoot. Open
  // paths end "naturally" (the end handle points at the neighbouring handle). Two anchors give a
  // straight segment; fewer than two give a path with no segment (points = the anchors).
  // Coincident neighbours never produce NaN.
  static BezierPathData FromAnchors(const std::vector<glm::vec3>& anchors, bool closed,
                                    float controlSpacing = 0.5f);
};

// A polyline sampled from a BezierPathData, in world space (the Bezier points are transformed
// by localToWorld, which must be affine, before sampling, so lengths are world lengths).
// Vertices are vertexSpacing apart along the curve (measured on a fine subdivision), the exact
// start and end points are kept (the last gap may be shorter), and a closed path repeats its
// first vertex at the end (GetPoint(NumPoints() - 1) == GetPoint(0)), so Length() includes the
// closing stretch. At most kMaxVertices vertices are made: a longer path gets a wider spacing.
//
// Each vertex has a tangent (unit, along the path), an up vector (world up projected
// perpendicular to the tangent; where the tangent is vertical the previous vertex's up is carried
// on, or world -z / +z at the very start when the path starts straight up / down) and a normal,
// the sideways vector to the right: cross(up, tangent).
//
// Between vertices every query interpolates linearly by distance (vectors re-normalised); the
// vertex is found by binary search on the cumulative lengths, O(log n).
//
// Degenerate paths (no segment, fewer than 2 distinct points, zero length) do not crash:
// Length() is 0, NumPoints() is 1 (the first point) or 0 (no point at all), point queries return
// the first point (the zero vector with no point), and direction / normal / up / rotation
// queries return the fixed frame +z / +x / +y / identity. GetClosestDistanceAlongPath returns 0.
class VertexPath {
 public:
  static constexpr float kDefaultVertexSpacing = 0.1f;
  static constexpr size_t kMaxVertices = size_t{1} << 18;  // 26 km at 0.1

  VertexPath() = default;  // empty (degenerate)
  explicit VertexPath(const BezierPathData& bezier, const glm::mat4& localToWorld = glm::mat4(1.0f),
                      float vertexSpacing = kDefaultVertexSpacing);

  bool IsClosed() const { return isClosed_; }
  float Length() const { return length_; }
  size_t NumPoints() const { return points_.size(); }
  float VertexSpacing() const { return spacing_; }  // the spacing actually used

  // Per-vertex data; i is clamped to the last vertex (an empty path gives the fallback values).
  glm::vec3 GetPoint(size_t i) const;
  glm::vec3 GetTangent(size_t i) const;
  glm::vec3 GetNormal(size_t i) const;  // sideways, to the right
  glm::vec3 GetUp(size_t i) const;
  float GetCumulativeLength(size_t i) const;

  const std::vector<glm::vec3>& Points() const { return points_; }
  const std::vector<glm::vec3>& Tangents() const { return tangents_; }
  const std::vector<glm::vec3>& Normals() const { return normals_; }
  const std::vector<glm::vec3>& Ups() const { return ups_; }
  // Starts at 0, non-decreasing (strictly increasing on a non-degenerate path), ends at Length().
  const std::vector<float>& CumulativeLengthAtEachVertex() const { return cumulative_; }

  // d is first mapped into [0, Length()] by the end-of-path rule (NaN counts as 0, +-infinity
  // as 0 for Loop and Reverse). Directions are the path's own tangent at the mapped point, also
  // while a Reverse ping-pong runs backwards.
  glm::vec3 GetPointAtDistance(float d, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  glm::vec3 GetDirectionAtDistance(float d,
                                   EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  glm::vec3 GetNormalAtDistance(float d, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  glm::vec3 GetUpAtDistance(float d, EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  // Rotation taking +z to the tangent, +y to the up vector and +x to the normal.
  glm::quat GetRotationAtDistance(float d,
                                  EndOfPathInstruction e = EndOfPathInstruction::Loop) const;
  // The distance mapped into [0, Length()] by the rule, as the queries above use it.
  float MapDistance(float d, EndOfPathInstruction e) const;

  // Distance along the path of the path point nearest to worldPoint (O(n) over the polyline).
  float GetClosestDistanceAlongPath(const glm::vec3& worldPoint) const;
  glm::vec3 GetClosestPointOnPath(const glm::vec3& worldPoint) const;

 private:
  struct Lookup {
    size_t i = 0;  // vertex before the distance
    size_t j = 0;  // vertex after (== i at the very end)
    float t = 0;   // 0..1 between them
  };
  struct Frame {
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
  };
  Lookup Find(float d, EndOfPathInstruction e) const;
  Frame FrameAt(const Lookup& l) const;
  bool Degenerate() const { return points_.size() < 2 || !(length_ > 0.0f); }
  void BuildFrames();

  std::vector<glm::vec3> points_;
  std::vector<glm::vec3> tangents_;
  std::vector<glm::vec3> normals_;
  std::vector<glm::vec3> ups_;
  std::vector<float> cumulative_;
  float length_ = 0.0f;
  float spacing_ = kDefaultVertexSpacing;
  bool isClosed_ = false;
};

// An object placed on a path by its distance along it: the loader's "along", the level checker
// and the level generator all place objects through PlaceAlong, so a track object stands in the
// same spot whichever of them looks at it.
struct AlongPlacement {
  float distance = 0;  // along the path, clamped to it
  float offset = 0;    // to the path's right
  float height = 0;    // up from the path
  bool turn = true;    // the object turns with the path
};
struct AlongPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // the path's at the point, or identity unturned
};
AlongPose PlaceAlong(const VertexPath& path, const AlongPlacement& along);

}  // namespace lp
