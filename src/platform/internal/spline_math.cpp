// Spline paths: Bezier evaluation, automatic control points and the sampled vertex path.
// Sampling runs in double precision so long straight paths keep exact lengths.
#include "platform/spline_math.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec4.hpp>
#include <limits>

namespace lp {
namespace {

// Turns Bezier control points into a polyline with nearly even arc-length steps and answers
// distance queries on it. FromAnchors derives control points from bare anchors; the VertexPath
// constructor takes the segments to world space, walks them finely to drop vertices, then calls
// BuildFrames for the directions at each vertex. Points, cumulative lengths, tangents, ups and
// normals are parallel arrays that must keep the same size. Distance lookups go through
// MapDistance, which applies the end rule, and Find, which picks two neighbouring vertices and a
// blend factor.
constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
  const float len = glm::length(v);
  // Written as a negated comparison so that a NaN length also takes the fallback. The fallback is
  // returned as it is, so callers must pass something usable.
  if (!(len > 1e-12f) || !std::isfinite(len)) return fallback;
  return v / len;
}

glm::vec3 Bezier(const std::array<glm::vec3, 4>& p, float t) {
  const float u = 1.0f - t;
  return u * u * u * p[0] + 3.0f * u * u * t * p[1] + 3.0f * u * t * t * p[2] + t * t * t * p[3];
}

glm::dvec3 BezierD(const std::array<glm::dvec3, 4>& p, double t) {
  const double u = 1.0 - t;
  return u * u * u * p[0] + 3.0 * u * u * t * p[1] + 3.0 * u * t * t * p[2] + t * t * t * p[3];
}

// Up vector for a tangent: world up made perpendicular to it; where the tangent is (nearly)
// vertical, the previous up made perpendicular, else -z going up / +z going down.
glm::vec3 UpFor(const glm::vec3& tangent, const glm::vec3* previousUp) {
  // For a unit tangent, the length left after the projection is the sine of its angle to the
  // vertical, so this limit is reached within about 0.06 degrees of straight up or down.
  constexpr float kMin = 1e-3f;
  glm::vec3 up = kWorldUp - glm::dot(kWorldUp, tangent) * tangent;
  if (glm::length(up) > kMin) return glm::normalize(up);
  if (previousUp != nullptr) {
    up = *previousUp - glm::dot(*previousUp, tangent) * tangent;
    if (glm::length(up) > kMin) return glm::normalize(up);
  }
  const glm::vec3 axis = tangent.y > 0.0f ? -kForward : kForward;
  up = axis - glm::dot(axis, tangent) * tangent;
  if (glm::length(up) > kMin) return glm::normalize(up);
  return SafeNormalize(glm::cross(tangent, kRight), kWorldUp);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// BezierPathData

size_t BezierPathData::NumSegments() const {
  // A closed path stores no final anchor, since its last segment ends on points[0]: 6 points give
  // 2 segments. An open path needs that anchor, so 2 segments take 7 points.
  if (isClosed) return points.size() / 3;
  return points.size() >= 4 ? (points.size() - 1) / 3 : 0;
}

std::array<glm::vec3, 4> BezierPathData::GetSegment(size_t i) const {
  const size_t n = NumSegments();
  if (n == 0) {
    const glm::vec3 p = points.empty() ? glm::vec3(0.0f) : points.front();
    return {p, p, p, p};
  }
  // An index past the end yields the last segment. In a closed path of 6 points that is points 3,
  // 4, 5 and then 0.
  i = std::min(i, n - 1);
  const size_t b = 3 * i;
  const glm::vec3& last = (isClosed && i == n - 1) ? points[0] : points[b + 3];
  return {points[b], points[b + 1], points[b + 2], last};
}

glm::vec3 BezierPathData::EvaluateSegment(size_t i, float t) const {
  return Bezier(GetSegment(i), std::clamp(t, 0.0f, 1.0f));
}

glm::vec3 BezierPathData::EvaluateSegmentDerivative(size_t i, float t) const {
  const auto p = GetSegment(i);
  t = std::clamp(t, 0.0f, 1.0f);
  const float u = 1.0f - t;
  // This is the derivative by t, not by arc length, so its size varies along the curve and callers
  // wanting a direction must normalize it.
  return 3.0f * u * u * (p[1] - p[0]) + 6.0f * u * t * (p[2] - p[1]) + 3.0f * t * t * (p[3] - p[2]);
}

BezierPathData BezierPathData::FromAnchors(const std::vector<glm::vec3>& anchors, bool closed,
                                           float controlSpacing) {
  BezierPathData out;
  out.isClosed = closed;
  const size_t n = anchors.size();
  if (n < 2) {
    out.points = anchors;
    return out;
  }
  if (n == 2 && !closed) {
    // Handles at one and two thirds make a straight segment on which t advances evenly with
    // distance.
    const glm::vec3 a = anchors[0];
    const glm::vec3 b = anchors[1];
    out.points = {a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f), b};
    return out;
  }
  if (!std::isfinite(controlSpacing)) controlSpacing = 0.5f;
  // At a spacing of 0.5 this is one third, so each handle reaches a third of the way to its
  // neighbour in length.
  const float k = controlSpacing * (2.0f / 3.0f);

  std::vector<glm::vec3> in(n), outH(n);
  for (size_t i = 0; i < n; ++i) {
    const glm::vec3 a = anchors[i];
    // On an open path a missing neighbour is replaced by the anchor itself, which gives that
    // handle zero length until the end handles are set below.
    const bool hasPrev = closed || i > 0;
    const bool hasNext = closed || i + 1 < n;
    const glm::vec3 prev = hasPrev ? anchors[(i + n - 1) % n] : a;
    const glm::vec3 next = hasNext ? anchors[(i + 1) % n] : a;
    // The tangent runs parallel to the line between the two neighbours. Where these coincide, as
    // with two anchors in a closed path, it falls back to the direction of the next anchor, then
    // to that from the previous one, and finally to zero, which puts both handles on the anchor.
    const glm::vec3 dir = SafeNormalize(
        next - prev, SafeNormalize(next - a, SafeNormalize(a - prev, glm::vec3(0.0f))));
    in[i] = a - dir * (k * glm::length(a - prev));
    outH[i] = a + dir * (k * glm::length(next - a));
  }
  if (!closed) {  // natural ends: the end handle points halfway to the neighbouring handle
    // An open path has at least three anchors here, so in[1] and outH[n - 2] belong to inner
    // anchors and were finished by the loop above.
    outH[0] = anchors[0] + (in[1] - anchors[0]) * 0.5f;
    in[n - 1] = anchors[n - 1] + (outH[n - 2] - anchors[n - 1]) * 0.5f;
  }

  out.points.reserve(3 * n + 1);
  for (size_t i = 0; i < n; ++i) {
    out.points.push_back(anchors[i]);
    // The last open anchor has no outgoing handle. Four anchors thus give 10 points when open and
    // 12 when closed, matching what NumSegments expects.
    if (!closed && i + 1 == n) break;
    out.points.push_back(outH[i]);
    out.points.push_back(in[(i + 1) % n]);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// VertexPath

VertexPath::VertexPath(const BezierPathData& bezier, const glm::mat4& localToWorld,
                       float vertexSpacing) {
  isClosed_ = bezier.isClosed;
  spacing_ = (std::isfinite(vertexSpacing) && vertexSpacing > 0.0f) ? vertexSpacing
                                                                    : kDefaultVertexSpacing;
  const size_t numSegments = bezier.NumSegments();
  auto toWorld = [&](const glm::vec3& p) {
    // The matrix is applied in float; the result is widened afterwards for the arc-length walk.
    return glm::dvec3(glm::vec3(localToWorld * glm::vec4(p, 1.0f)));
  };
  if (numSegments == 0) {
    // A single point still gives the path a position. BuildFrames then fills the other arrays to
    // match.
    if (!bezier.points.empty()) points_.push_back(glm::vec3(toWorld(bezier.points.front())));
    BuildFrames();
    return;
  }

  // World-space segments and a fine subdivision count for each (from the control polygon).
  std::vector<std::array<glm::dvec3, 4>> segs(numSegments);
  std::vector<size_t> steps(numSegments);
  double polygonTotal = 0.0;
  for (size_t s = 0; s < numSegments; ++s) {
    const auto p = bezier.GetSegment(s);
    for (int k = 0; k < 4; ++k) segs[s][k] = toWorld(p[k]);
    const double poly = glm::length(segs[s][1] - segs[s][0]) +
                        glm::length(segs[s][2] - segs[s][1]) + glm::length(segs[s][3] - segs[s][2]);
    polygonTotal += std::isfinite(poly) ? poly : 0.0;
    // About ten fine steps per vertex spacing: a polygon length of 5 at spacing 0.5 gives 100
    // steps, while 0.3 would give 6 and is raised to 16. The upper clamp bounds the work for one
    // segment.
    const double wanted = std::ceil(poly / spacing_ * 10.0);
    steps[s] = std::isfinite(wanted) ? static_cast<size_t>(std::clamp(wanted, 16.0, 65536.0)) : 16;
  }
  if (!(polygonTotal > 1e-9) || !std::isfinite(polygonTotal)) {  // all points coincide
    points_.push_back(glm::vec3(segs[0][0]));
    BuildFrames();
    return;
  }
  // The curve is no longer than its control polygon: widen the spacing for huge paths.
  double spacing = spacing_;
  if (polygonTotal / spacing > static_cast<double>(kMaxVertices - 2)) {
    spacing = polygonTotal / static_cast<double>(kMaxVertices - 2);
    spacing_ = static_cast<float>(spacing);
  }

  // Walk the fine subdivision, dropping a vertex every `spacing` of arc length.
  std::vector<glm::dvec3> out;
  out.reserve(static_cast<size_t>(polygonTotal / spacing) + 2);
  const glm::dvec3 start = segs[0][0];
  out.push_back(start);
  glm::dvec3 prev = start;
  double sinceLast = 0.0;
  for (size_t s = 0; s < numSegments; ++s) {
    for (size_t k = 1; k <= steps[s]; ++k) {
      // The segment's end is taken directly from its control point, so the walk passes exactly
      // through each joint.
      const glm::dvec3 q =
          k == steps[s] ? segs[s][3]
                        : BezierD(segs[s], static_cast<double>(k) / static_cast<double>(steps[s]));
      double step = glm::length(q - prev);
      // One fine step can drop several vertices, and the remainder carries over to the next, even
      // across segments. With spacing 1, sinceLast 0.7 and step 0.5, need is 0.3, so a vertex
      // lands 60% along the step and 0.2 is carried on.
      while (sinceLast + step >= spacing && step > 0.0) {
        const double need = spacing - sinceLast;
        prev += (q - prev) * (need / step);
        out.push_back(prev);
        sinceLast = 0.0;
        step = glm::length(q - prev);
      }
      sinceLast += step;
      prev = q;
    }
  }
  const glm::dvec3 end = isClosed_ ? start : segs[numSegments - 1][3];
  // The path must finish exactly on its end point without a tiny last step. With spacing 1, a
  // straight path of 10.05 moves the vertex at 10 onto the end, while one of 10.25 gets an extra
  // vertex. The size check keeps the start vertex from being overwritten.
  if (out.size() >= 2 && glm::length(end - out.back()) < spacing * 0.1) {
    out.back() = end;
  } else {
    out.push_back(end);
  }

  points_.reserve(out.size());
  cumulative_.reserve(out.size());
  double total = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    // Lengths are summed over the straight pieces between vertices, not over the curve, so they
    // agree with the interpolation in GetPointAtDistance. The sum stays in double and only the
    // stored values are rounded.
    if (i > 0) total += glm::length(out[i] - out[i - 1]);
    points_.push_back(glm::vec3(out[i]));
    cumulative_.push_back(static_cast<float>(total));
  }
  length_ = static_cast<float>(total);
  if (!(length_ > 0.0f)) {  // e.g. a closed path that collapses onto its start
    points_.resize(1);
    cumulative_.clear();
    length_ = 0.0f;
  }
  BuildFrames();
}

void VertexPath::BuildFrames() {
  const size_t n = points_.size();
  // Defaults are filled in before the early return, so the per-vertex arrays match points_ in size
  // even when there is no direction to compute.
  cumulative_.resize(n, 0.0f);
  tangents_.assign(n, kForward);
  ups_.assign(n, kWorldUp);
  normals_.assign(n, kRight);
  if (Degenerate()) return;

  const bool wrap = isClosed_ && n >= 3;  // points_.back() == points_.front()
  for (size_t i = 0; i < n; ++i) {
    glm::vec3 before, after;
    // First and last vertex are the same point, so both look across the seam to the vertices on
    // either side of it. Using the point's own duplicate as a neighbour would give a one-sided
    // tangent and a kink there.
    if (wrap && (i == 0 || i == n - 1)) {
      before = points_[n - 2];
      after = points_[1];
    } else {
      before = points_[i > 0 ? i - 1 : 0];
      after = points_[i + 1 < n ? i + 1 : n - 1];
    }
    const glm::vec3 fallback = i > 0 ? tangents_[i - 1] : kForward;
    const glm::vec3 forwardStep = i + 1 < n ? points_[i + 1] - points_[i] : glm::vec3(0.0f);
    const glm::vec3 backwardStep = i > 0 ? points_[i] - points_[i - 1] : glm::vec3(0.0f);
    // The central difference vanishes where the path doubles back and both neighbours coincide.
    // The step ahead is tried next, then the step behind, then the previous tangent.
    tangents_[i] = SafeNormalize(after - before,
                                 SafeNormalize(forwardStep, SafeNormalize(backwardStep, fallback)));
  }
  for (size_t i = 0; i < n; ++i) {
    // Must run in ascending order, since a vertical stretch inherits its up from the vertex before
    // it instead of jumping to a fixed axis.
    ups_[i] = UpFor(tangents_[i], i > 0 ? &ups_[i - 1] : nullptr);
    // With up +y and tangent +z this gives +x, so the normal points to the right of travel.
    normals_[i] = SafeNormalize(glm::cross(ups_[i], tangents_[i]), kRight);
  }
  if (wrap) {  // the seam vertex is the start vertex
    ups_[n - 1] = ups_[0];
    normals_[n - 1] = normals_[0];
  }
}

glm::vec3 VertexPath::GetPoint(size_t i) const {
  if (points_.empty()) return glm::vec3(0.0f);
  return points_[std::min(i, points_.size() - 1)];
}
glm::vec3 VertexPath::GetTangent(size_t i) const {
  return tangents_.empty() ? kForward : tangents_[std::min(i, tangents_.size() - 1)];
}
glm::vec3 VertexPath::GetNormal(size_t i) const {
  return normals_.empty() ? kRight : normals_[std::min(i, normals_.size() - 1)];
}
glm::vec3 VertexPath::GetUp(size_t i) const {
  return ups_.empty() ? kWorldUp : ups_[std::min(i, ups_.size() - 1)];
}
float VertexPath::GetCumulativeLength(size_t i) const {
  return cumulative_.empty() ? 0.0f : cumulative_[std::min(i, cumulative_.size() - 1)];
}

float VertexPath::MapDistance(float d, EndOfPathInstruction e) const {
  // NaN maps to the start. Infinities do so too under Loop and Reverse, whereas Stop clamps them
  // to the nearer end.
  if (Degenerate() || std::isnan(d)) return 0.0f;
  const double len = length_;
  double m = d;
  switch (e) {
    case EndOfPathInstruction::Stop:
      m = std::clamp(m, 0.0, len);
      break;
    case EndOfPathInstruction::Loop:
      if (!std::isfinite(m)) return 0.0f;
      // fmod keeps the sign of its input, so negatives are shifted up: on a length of 10, -3
      // becomes 7. Exactly 10 becomes 0, the start.
      m = std::fmod(m, len);
      if (m < 0.0) m += len;
      break;
    case EndOfPathInstruction::Reverse:
      if (!std::isfinite(m)) return 0.0f;
      // One period is a trip out and back. On a length of 10, 13 folds to 7, and -3 becomes 17 and
      // then 3.
      m = std::fmod(m, 2.0 * len);
      if (m < 0.0) m += 2.0 * len;
      if (m > len) m = 2.0 * len - m;
      break;
  }
  return static_cast<float>(std::clamp(m, 0.0, len));
}

VertexPath::Lookup VertexPath::Find(float d, EndOfPathInstruction e) const {
  Lookup l;
  if (Degenerate()) return l;
  const float m = MapDistance(d, e);
  const size_t n = cumulative_.size();
  // Finds the first vertex beyond m; this relies on cumulative_ being in ascending order. For
  // lengths 0, 1, 2, m = 1 gives the pair (1, 2) with t = 0. At m = 2 nothing lies beyond, so the
  // clamp picks the same pair with t = 1.
  const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), m);
  size_t j = static_cast<size_t>(it - cumulative_.begin());
  j = std::clamp<size_t>(j, 1, n - 1);
  l.i = j - 1;
  l.j = j;
  const float span = cumulative_[j] - cumulative_[l.i];
  l.t = span > 0.0f ? std::clamp((m - cumulative_[l.i]) / span, 0.0f, 1.0f) : 0.0f;
  return l;
}

glm::vec3 VertexPath::GetPointAtDistance(float d, EndOfPathInstruction e) const {
  if (Degenerate()) return GetPoint(0);
  const Lookup l = Find(d, e);
  return glm::mix(points_[l.i], points_[l.j], l.t);
}

VertexPath::Frame VertexPath::FrameAt(const Lookup& l) const {
  Frame f;
  if (Degenerate()) return f;
  // Opposite tangents can cancel out when mixed, so the nearer vertex supplies the fallback for
  // both forward and up.
  const bool nearFirst = l.t < 0.5f;
  f.forward = SafeNormalize(glm::mix(tangents_[l.i], tangents_[l.j], l.t),
                            nearFirst ? tangents_[l.i] : tangents_[l.j]);
  const glm::vec3 nearestUp = nearFirst ? ups_[l.i] : ups_[l.j];
  const glm::vec3 mixed = glm::mix(ups_[l.i], ups_[l.j], l.t);
  // A blend of two ups is generally not perpendicular to the blended forward, so the part along
  // forward is removed. If almost nothing remains, UpFor builds a new one.
  const glm::vec3 up = mixed - glm::dot(mixed, f.forward) * f.forward;
  f.up = glm::length(up) > 1e-3f ? glm::normalize(up) : UpFor(f.forward, &nearestUp);
  f.right = SafeNormalize(glm::cross(f.up, f.forward), kRight);
  return f;
}

glm::vec3 VertexPath::GetDirectionAtDistance(float d, EndOfPathInstruction e) const {
  return FrameAt(Find(d, e)).forward;
}

glm::vec3 VertexPath::GetUpAtDistance(float d, EndOfPathInstruction e) const {
  return FrameAt(Find(d, e)).up;
}

glm::vec3 VertexPath::GetNormalAtDistance(float d, EndOfPathInstruction e) const {
  return FrameAt(Find(d, e)).right;
}

glm::quat VertexPath::GetRotationAtDistance(float d, EndOfPathInstruction e) const {
  if (Degenerate()) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  const Frame f = FrameAt(Find(d, e));
  // The columns are the images of the x, y and z axes, so an object facing +z is turned to face
  // along the path with its +y on the path's up.
  return glm::normalize(glm::quat_cast(glm::mat3(f.right, f.up, f.forward)));
}

float VertexPath::GetClosestDistanceAlongPath(const glm::vec3& worldPoint) const {
  if (Degenerate()) return 0.0f;
  float best = std::numeric_limits<float>::max();
  float bestDistance = 0.0f;
  // Projects the point onto each straight piece in turn, so the cost grows with the vertex count.
  // The strict comparison below keeps the earliest of equally near places.
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    const glm::vec3 a = points_[i];
    const glm::vec3 ab = points_[i + 1] - a;
    const float len2 = glm::dot(ab, ab);
    const float t =
        len2 > 0.0f ? std::clamp(glm::dot(worldPoint - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 diff = worldPoint - (a + ab * t);
    const float dist2 = glm::dot(diff, diff);
    if (dist2 < best) {
      best = dist2;
      bestDistance = cumulative_[i] + t * (cumulative_[i + 1] - cumulative_[i]);
    }
  }
  return bestDistance;
}

glm::vec3 VertexPath::GetClosestPointOnPath(const glm::vec3& worldPoint) const {
  // Stop is needed here because Loop would map the full length of an open path back to its start.
  return GetPointAtDistance(GetClosestDistanceAlongPath(worldPoint), EndOfPathInstruction::Stop);
}

AlongPose PlaceAlong(const VertexPath& path, const AlongPlacement& along) {
  const auto rule = EndOfPathInstruction::Stop;
  AlongPose pose;
  // Offset and height are measured along the path's own normal and up, so they bank with it: a
  // positive offset goes right of travel. Distances outside the path are held at its ends.
  pose.position = path.GetPointAtDistance(along.distance, rule) +
                  path.GetNormalAtDistance(along.distance, rule) * along.offset +
                  path.GetUpAtDistance(along.distance, rule) * along.height;
  if (along.turn) pose.rotation = path.GetRotationAtDistance(along.distance, rule);
  return pose;
}

}  // namespace lp
