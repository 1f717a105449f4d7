// Spline paths: Bezier layout, automatic control points, lengths, queries at a distance under
// each end-of-path rule, frames (direction, normal, up, rotation), closed paths and degenerate
// input.
#include "platform/spline_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <numbers>
#include <vector>

namespace lp {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ExpectVecNear(const glm::vec3& a, const glm::vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// With x and y at 0 and the start at the origin, distance along this path equals z, so expected
// results can be read straight off the distance.
VertexPath StraightZ(float length) {
  return VertexPath(BezierPathData::FromAnchors({{0, 0, 0}, {0, 0, length}}, false));
}

// Exact cubic approximation of a quarter circle of the given radius in the xz plane.
BezierPathData QuarterCircle(float r) {
  // The factor is 4/3 * (sqrt(2) - 1), the usual handle length for a quarter circle. For r = 10
  // the handles are about 5.52 long and stand at right angles to the radii.
  const float k = 0.5522847498f * r;
  return BezierPathData{{{r, 0, 0}, {r, 0, k}, {k, 0, r}, {0, 0, r}}, false};
}

// Anchors start at +x and turn towards +z. The first one is not repeated at the end, because a
// closed path joins the last anchor back to it.
std::vector<glm::vec3> CircleAnchors(float r, int count, float y = 0) {
  std::vector<glm::vec3> anchors;
  for (int i = 0; i < count; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(count);
    anchors.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  return anchors;
}

// ---------------------------------------------------------------------------------------------
// BezierPathData

TEST(BezierPathData, NumSegmentsFollowsTheLayout) {
  struct Case {
    size_t points;
    bool closed;
    size_t segments;
  };
  // Neighbouring segments share an anchor, so n open points hold (n - 1) / 3 whole segments: 5
  // points give 1 and the spare one is ignored. A closed path reuses its first point, giving n /
  // 3: 3 points are already 1 segment. No points must give 0, though n - 1 would wrap around in
  // unsigned arithmetic.
  const Case cases[] = {{0, false, 0}, {1, false, 0}, {3, false, 0},  {4, false, 1},
                        {5, false, 1}, {7, false, 2}, {10, false, 3}, {0, true, 0},
                        {2, true, 0},  {3, true, 1},  {6, true, 2},   {9, true, 3}};
  for (const Case& c : cases) {
    BezierPathData b;
    b.points.assign(c.points, glm::vec3(0));
    b.isClosed = c.closed;
    EXPECT_EQ(b.NumSegments(), c.segments) << c.points << " points, closed " << c.closed;
  }
}

TEST(BezierPathData, ClosedLastSegmentJoinsTheFirstPoint) {
  BezierPathData b{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, true};
  // Segment 1 takes points 3, 4 and 5, and its fourth point would be index 6, which wraps round to
  // point 0.
  const auto seg = b.GetSegment(1);
  ExpectVecNear(seg[0], {3, 0, 0}, 0);
  ExpectVecNear(seg[3], {0, 0, 0}, 0);
  ExpectVecNear(b.EvaluateSegment(1, 1.0f), {0, 0, 0}, 1e-6f);
}

TEST(BezierPathData, EvaluateHitsAnchorsAndClampsT) {
  const BezierPathData b = QuarterCircle(10);
  ExpectVecNear(b.EvaluateSegment(0, 0), {10, 0, 0}, 1e-5f);
  ExpectVecNear(b.EvaluateSegment(0, 1), {0, 0, 10}, 1e-5f);
  // A t below 0 or above 1 would extrapolate the cubic far off the curve; it is held to the nearer
  // end instead.
  ExpectVecNear(b.EvaluateSegment(0, -3), {10, 0, 0}, 1e-5f);
  ExpectVecNear(b.EvaluateSegment(0, 7), {0, 0, 10}, 1e-5f);
  // Out-of-range segment index is clamped, not a crash.
  ExpectVecNear(b.EvaluateSegment(99, 1), {0, 0, 10}, 1e-5f);
  // The derivative at the start points along the first handle.
  const glm::vec3 d = b.EvaluateSegmentDerivative(0, 0);
  EXPECT_NEAR(glm::normalize(d).z, 1.0f, 1e-5f);
  // Midpoint of the quarter circle lies on the circle (to the approximation's accuracy).
  EXPECT_NEAR(glm::length(b.EvaluateSegment(0, 0.5f)), 10.0f, 3e-3f);
}

TEST(BezierPathData, EmptyDataGivesCopiesOfTheFirstPointOrZero) {
  BezierPathData empty;
  const auto seg = empty.GetSegment(0);
  ExpectVecNear(seg[0], glm::vec3(0), 0);
  BezierPathData one{{{1, 2, 3}}, false};
  ExpectVecNear(one.EvaluateSegment(0, 0.5f), {1, 2, 3}, 0);
}

TEST(BezierPathData, FromAnchorsPassesThroughEveryAnchor) {
  const std::vector<glm::vec3> anchors = {{0, 0, 0}, {3, 0, 10}, {-2, 1, 25}, {0, 0, 40}};
  for (const bool closed : {false, true}) {
    const BezierPathData b = BezierPathData::FromAnchors(anchors, closed);
    EXPECT_EQ(b.isClosed, closed);
    // Four anchors give 12 points when closed and 10 when open: an open path lacks the handle
    // before its first anchor and the one after its last.
    EXPECT_EQ(b.points.size(), closed ? 3 * anchors.size() : 3 * anchors.size() - 2);
    EXPECT_EQ(b.NumSegments(), closed ? anchors.size() : anchors.size() - 1);
    for (size_t i = 0; i < anchors.size(); ++i) ExpectVecNear(b.points[3 * i], anchors[i], 0);
    // Smooth: at each interior anchor the incoming and outgoing handles are collinear.
    for (size_t i = 1; i + 1 < anchors.size(); ++i) {
      // The handle before the anchor is at 3i - 1 and the one after at 3i + 1. A dot product of 1
      // means both directions are the same, so the curve has no corner there.
      const glm::vec3 in = glm::normalize(b.points[3 * i] - b.points[3 * i - 1]);
      const glm::vec3 out = glm::normalize(b.points[3 * i + 1] - b.points[3 * i]);
      EXPECT_NEAR(glm::dot(in, out), 1.0f, 1e-5f) << "anchor " << i;
    }
  }
}

TEST(BezierPathData, FromAnchorsHandlesFewAndCoincidentAnchors) {
  EXPECT_EQ(BezierPathData::FromAnchors({}, false).NumSegments(), 0u);
  EXPECT_EQ(BezierPathData::FromAnchors({{1, 1, 1}}, true).NumSegments(), 0u);
  // With no neighbours to shape the curve, the handles fall on the thirds: 3 and 6 of 9.
  const BezierPathData two = BezierPathData::FromAnchors({{0, 0, 0}, {0, 0, 9}}, false);
  ASSERT_EQ(two.points.size(), 4u);
  ExpectVecNear(two.points[1], {0, 0, 3}, 1e-6f);
  ExpectVecNear(two.points[2], {0, 0, 6}, 1e-6f);
  // Coincident anchors give zero-length directions, which would turn into NaN if normalised
  // without care. Closed is tried as well, since it also joins the last anchor to the first.
  const BezierPathData same = BezierPathData::FromAnchors({{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, false);
  for (const glm::vec3& p : same.points) EXPECT_TRUE(Finite(p));
  const BezierPathData sameClosed =
      BezierPathData::FromAnchors({{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, true);
  for (const glm::vec3& p : sameClosed.points) EXPECT_TRUE(Finite(p));
}

// ---------------------------------------------------------------------------------------------
// Lengths and sampling

TEST(VertexPath, StraightPathHasExactLength) {
  const VertexPath path = StraightZ(120);
  EXPECT_NEAR(path.Length(), 120.0f, 1e-3f);
  ExpectVecNear(path.GetPoint(0), {0, 0, 0}, 0);
  ExpectVecNear(path.GetPoint(path.NumPoints() - 1), {0, 0, 120}, 0);
  // At the default spacing, 120 units hold 1200 gaps and so 1201 vertices; one more or less is
  // allowed for rounding.
  EXPECT_NEAR(static_cast<float>(path.NumPoints()), 1201.0f, 1.0f);
  EXPECT_FALSE(path.IsClosed());
}

TEST(VertexPath, StraightPathThroughUnevenAnchorsDoesNotOvershoot) {
  // The segments are 10 and 110 long. Handles sized from the long one would overrun the short one,
  // making the path double back and come out longer than 120.
  const VertexPath path(BezierPathData::FromAnchors({{0, 0, 0}, {0, 0, 10}, {0, 0, 120}}, false));
  EXPECT_NEAR(path.Length(), 120.0f, 1e-3f);
  for (const glm::vec3& p : path.Points()) {
    EXPECT_GE(p.z, -1e-4f);
    EXPECT_LE(p.z, 120.0f + 1e-4f);
  }
}

TEST(VertexPath, QuarterCircleHasTheAnalyticLength) {
  struct Case {
    float radius;
    float spacing;
  };
  for (const Case c : {Case{10, 0.1f}, Case{10, 0.5f}, Case{50, 0.1f}, Case{2, 0.02f}}) {
    const VertexPath path(QuarterCircle(c.radius), glm::mat4(1), c.spacing);
    // A quarter of the circumference, pi * r / 2, is about 15.708 for r = 10. The 0.1% slack
    // covers both the cubic's own error and chords being shorter than the arc.
    const float analytic = kPi * c.radius / 2;
    EXPECT_NEAR(path.Length(), analytic, analytic * 1e-3f) << "r " << c.radius;
    for (const glm::vec3& p : path.Points())
      EXPECT_NEAR(glm::length(p), c.radius, c.radius * 1e-3f);
  }
}

TEST(VertexPath, ClosedCircleFromAnchorsIsNearlyACircle) {
  const float r = 20;
  const VertexPath path(BezierPathData::FromAnchors(CircleAnchors(r, 8), true));
  EXPECT_TRUE(path.IsClosed());
  // The handles here are chosen automatically from eight anchors rather than placed for a circle,
  // so the slack is 1% instead of 0.1%.
  EXPECT_NEAR(path.Length(), 2 * kPi * r, 2 * kPi * r * 0.01f);
  for (const glm::vec3& p : path.Points()) EXPECT_NEAR(glm::length(p), r, r * 0.01f);
}

TEST(VertexPath, CumulativeLengthsIncreaseAndVerticesAreSpaced) {
  const VertexPath path(
      BezierPathData::FromAnchors({{0, 0, 0}, {5, 1, 20}, {-5, 0, 40}, {0, 2, 60}}, false),
      glm::mat4(1), 0.25f);
  const auto& cum = path.CumulativeLengthAtEachVertex();
  ASSERT_EQ(cum.size(), path.NumPoints());
  EXPECT_EQ(cum.front(), 0.0f);
  EXPECT_FLOAT_EQ(cum.back(), path.Length());
  for (size_t i = 1; i < cum.size(); ++i) {
    EXPECT_GT(cum[i], cum[i - 1]) << i;
    const float gap = glm::length(path.GetPoint(i) - path.GetPoint(i - 1));
    EXPECT_NEAR(cum[i] - cum[i - 1], gap, 1e-3f);
    EXPECT_LE(gap, 0.25f * 1.11f) << i;  // the last gap may be up to 10% longer
    // The last gap takes up what is left over, so the lower limit is not applied to it.
    if (i + 1 < cum.size()) {
      EXPECT_GT(gap, 0.24f) << i;
    }
  }
}

TEST(VertexPath, LocalToWorldIsApplied) {
  // The scale acts first, then the shift. Length 10 becomes 20, and the far end lands at z = -3 +
  // 20 = 17.
  const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1), {5, 1, -3}), glm::vec3(2));
  const VertexPath path(BezierPathData::FromAnchors({{0, 0, 0}, {0, 0, 10}}, false), m);
  EXPECT_NEAR(path.Length(), 20.0f, 1e-3f);
  ExpectVecNear(path.GetPointAtDistance(0), {5, 1, -3}, 1e-5f);
  // Stop is needed here: under the default rule, the full length of 20 would wrap round to the
  // start.
  ExpectVecNear(path.GetPointAtDistance(20, EndOfPathInstruction::Stop), {5, 1, 17}, 1e-4f);
}

TEST(VertexPath, BadSpacingFallsBackToTheDefault) {
  // NaN is in the list because it fails every ordered comparison, so a plain "spacing <= 0" test
  // would let it through.
  for (const float spacing : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const VertexPath path(BezierPathData::FromAnchors({{0, 0, 0}, {0, 0, 10}}, false), glm::mat4(1),
                          spacing);
    EXPECT_FLOAT_EQ(path.VertexSpacing(), VertexPath::kDefaultVertexSpacing);
    EXPECT_NEAR(path.Length(), 10.0f, 1e-3f);
  }
}

TEST(VertexPath, HugePathIsCappedInVertexCount) {
  // At the default spacing this would need about ten million vertices. The spacing is widened to
  // stay under the cap, while the length still comes out right.
  const VertexPath path(BezierPathData::FromAnchors({{0, 0, 0}, {0, 0, 1e6f}}, false));
  EXPECT_LE(path.NumPoints(), VertexPath::kMaxVertices);
  EXPECT_GT(path.VertexSpacing(), VertexPath::kDefaultVertexSpacing);
  EXPECT_NEAR(path.Length(), 1e6f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Queries at a distance

TEST(VertexPath, PointAtDistanceFollowsEachEndRule) {
  const VertexPath path = StraightZ(100);
  using E = EndOfPathInstruction;
  struct Case {
    float d;
    E rule;
    float z;
  };
  // For length 100, Loop wraps with a period of 100: -30 becomes 70 and 100 itself becomes 0.
  // Reverse has a period of 200, going out and back: 130 becomes 200 - 130 = 70, and 330 is first
  // reduced to 130 and so also gives 70. Stop clamps to the range 0 to 100.
  const Case cases[] = {{30, E::Loop, 30},        {130, E::Loop, 30},     {-30, E::Loop, 70},
                        {250, E::Loop, 50},       {-230, E::Loop, 70},    {0, E::Loop, 0},
                        {100, E::Loop, 0},        {30, E::Reverse, 30},   {130, E::Reverse, 70},
                        {230, E::Reverse, 30},    {-30, E::Reverse, 30},  {-130, E::Reverse, 70},
                        {200, E::Reverse, 0},     {100, E::Reverse, 100}, {330, E::Reverse, 70},
                        {-5, E::Stop, 0},         {130, E::Stop, 100},    {50, E::Stop, 50},
                        {100, E::Stop, 100},      {1e9f, E::Stop, 100},   {-1e9f, E::Stop, 0},
                        {12.34f, E::Stop, 12.34f}};
  for (const Case& c : cases) {
    const glm::vec3 p = path.GetPointAtDistance(c.d, c.rule);
    EXPECT_NEAR(p.z, c.z, 1e-3f) << "d " << c.d << " rule " << static_cast<int>(c.rule);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(path.MapDistance(c.d, c.rule), c.z, 1e-3f);
  }
}

TEST(VertexPath, NonFiniteDistancesDoNotPoisonResults) {
  const VertexPath path = StraightZ(100);
  using E = EndOfPathInstruction;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const E rule : {E::Loop, E::Reverse, E::Stop}) {
    for (const float d : {nan, inf, -inf}) {
      // The value itself is not fixed for NaN, or for infinity under Loop and Reverse; it must
      // merely be finite, so that one bad input does not spread into a transform.
      EXPECT_TRUE(Finite(path.GetPointAtDistance(d, rule)));
      EXPECT_TRUE(Finite(path.GetDirectionAtDistance(d, rule)));
    }
  }
  EXPECT_NEAR(path.GetPointAtDistance(inf, E::Stop).z, 100.0f, 1e-4f);
  EXPECT_NEAR(path.GetPointAtDistance(-inf, E::Stop).z, 0.0f, 1e-4f);
}

TEST(VertexPath, DirectionNormalUpAndRotationOnAStraightPath) {
  const VertexPath path = StraightZ(100);
  using E = EndOfPathInstruction;
  for (const E rule : {E::Loop, E::Reverse, E::Stop}) {
    for (const float d : {-150.0f, -20.0f, 0.0f, 33.3f, 100.0f, 170.0f}) {
      // Direction stays the path's own, even for distances on the way back under Reverse: -20 and
      // 170 still give +z.
      ExpectVecNear(path.GetDirectionAtDistance(d, rule), {0, 0, 1}, 1e-5f);
      ExpectVecNear(path.GetNormalAtDistance(d, rule), {1, 0, 0}, 1e-5f);
      ExpectVecNear(path.GetUpAtDistance(d, rule), {0, 1, 0}, 1e-5f);
      const glm::quat q = path.GetRotationAtDistance(d, rule);
      // q and -q are the same rotation, so w may be 1 or -1.
      EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-5f);
    }
  }
}

TEST(VertexPath, InterpolatesLinearlyBetweenVertices) {
  const VertexPath path(QuarterCircle(10));
  for (size_t i = 0; i + 1 < path.NumPoints(); i += 7) {
    const float a = path.GetCumulativeLength(i);
    const float b = path.GetCumulativeLength(i + 1);
    ExpectVecNear(path.GetPointAtDistance(a, EndOfPathInstruction::Stop), path.GetPoint(i), 1e-4f);
    ExpectVecNear(path.GetPointAtDistance(0.5f * (a + b), EndOfPathInstruction::Stop),
                  0.5f * (path.GetPoint(i) + path.GetPoint(i + 1)), 1e-4f);
  }
}

TEST(VertexPath, DirectionOnACircleIsTangent) {
  const VertexPath path(QuarterCircle(10));
  for (float d = 0; d <= path.Length(); d += 0.37f) {
    const glm::vec3 p = path.GetPointAtDistance(d, EndOfPathInstruction::Stop);
    const glm::vec3 dir = path.GetDirectionAtDistance(d, EndOfPathInstruction::Stop);
    EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(dir, glm::normalize(p)), 0.0f, 0.02f) << d;
    // Running counter-clockwise seen from above (x towards z): the right-hand side is outward.
    const glm::vec3 right = path.GetNormalAtDistance(d, EndOfPathInstruction::Stop);
    EXPECT_GT(glm::dot(right, glm::normalize(p)), 0.99f) << d;
  }
  // The path starts at (10,0,0) heading +z and ends at (0,0,10) heading -x.
  ExpectVecNear(path.GetDirectionAtDistance(0, EndOfPathInstruction::Stop), {0, 0, 1}, 0.02f);
  ExpectVecNear(path.GetDirectionAtDistance(1e3f, EndOfPathInstruction::Stop), {-1, 0, 0}, 0.02f);
}

TEST(VertexPath, RotationMatchesTheFrameOnASlopedCurve) {
  const VertexPath path(
      BezierPathData::FromAnchors({{0, 0, 0}, {4, 3, 20}, {-6, 8, 40}, {0, 10, 60}}, false));
  for (float d = -5; d <= path.Length() + 5; d += 1.3f) {
    const auto rule = EndOfPathInstruction::Stop;
    const glm::vec3 f = path.GetDirectionAtDistance(d, rule);
    const glm::vec3 u = path.GetUpAtDistance(d, rule);
    const glm::vec3 r = path.GetNormalAtDistance(d, rule);
    EXPECT_NEAR(glm::dot(f, u), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(f, r), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(u, r), 0.0f, 1e-4f);
    EXPECT_GT(u.y, 0.0f);           // up stays on the upper side
    EXPECT_NEAR(r.y, 0.0f, 1e-4f);  // world up projected: no roll
    const glm::quat q = path.GetRotationAtDistance(d, rule);
    // The rotation takes +z to the direction, +y to up and +x to the normal, so the three queries
    // and the quaternion must agree.
    ExpectVecNear(q * glm::vec3(0, 0, 1), f, 1e-4f);
    ExpectVecNear(q * glm::vec3(0, 1, 0), u, 1e-4f);
    ExpectVecNear(q * glm::vec3(1, 0, 0), r, 1e-4f);
  }
}

TEST(VertexPath, VerticalTangentsGetASensibleFrame) {
  // On a vertical line, world up has no part at right angles to the direction, so up has to come
  // from a fallback: -z when climbing and +z when descending. The normal is +x in both.
  const VertexPath up(BezierPathData::FromAnchors({{0, 0, 0}, {0, 10, 0}}, false));
  ExpectVecNear(up.GetDirectionAtDistance(5), {0, 1, 0}, 1e-5f);
  ExpectVecNear(up.GetUpAtDistance(5), {0, 0, -1}, 1e-5f);
  ExpectVecNear(up.GetNormalAtDistance(5), {1, 0, 0}, 1e-5f);
  const VertexPath down(BezierPathData::FromAnchors({{0, 10, 0}, {0, 0, 0}}, false));
  ExpectVecNear(down.GetUpAtDistance(5), {0, 0, 1}, 1e-5f);
  ExpectVecNear(down.GetNormalAtDistance(5), {1, 0, 0}, 1e-5f);

  // Heading +x, curving up into a vertical climb: the vertical part keeps the frame it pitched
  // up with (up -x, right -z) instead of snapping to the fallback.
  const VertexPath climb(BezierPathData{
      {{0, 0, 0}, {4, 0, 0}, {10, 0, 0}, {10, 6, 0}, {10, 8, 0}, {10, 10, 0}, {10, 14, 0}}, false});
  ExpectVecNear(climb.GetNormalAtDistance(0), {0, 0, -1}, 1e-4f);
  // The second segment runs straight up from y = 6 to 14, 8 units long, so the last 6 units are
  // wholly vertical.
  for (float d = climb.Length() - 6.0f; d <= climb.Length(); d += 0.5f) {
    ExpectVecNear(climb.GetDirectionAtDistance(d, EndOfPathInstruction::Stop), {0, 1, 0}, 1e-4f);
    ExpectVecNear(climb.GetUpAtDistance(d, EndOfPathInstruction::Stop), {-1, 0, 0}, 1e-3f);
    ExpectVecNear(climb.GetNormalAtDistance(d, EndOfPathInstruction::Stop), {0, 0, -1}, 1e-3f);
  }

  // Forward, straight up, forward again, with hard corners: the frame stays finite and the up
  // vector never flips between neighbours.
  const BezierPathData open{{{0, 0, 0},
                             {0, 0, 5},
                             {0, 0, 10},
                             {0, 0, 10},
                             {0, 0, 10},
                             {0, 5, 10},
                             {0, 10, 10},
                             {0, 10, 10},
                             {0, 10, 15},
                             {0, 10, 20}},
                            false};
  const VertexPath path(open);
  for (size_t i = 0; i < path.NumPoints(); ++i) {
    EXPECT_TRUE(Finite(path.GetUp(i)));
    EXPECT_NEAR(glm::length(path.GetUp(i)), 1.0f, 1e-4f);
    if (i > 0) {
      // The corners turn by 90 degrees, so neighbouring up vectors may be perpendicular; a clearly
      // negative product would mean a flip.
      EXPECT_GT(glm::dot(path.GetUp(i), path.GetUp(i - 1)), -1e-3f) << i;
    }
  }
  // Finer than the vertex spacing, so rotations between vertices at the corners are checked too,
  // where a blend could lose its unit length.
  for (float d = 0; d <= path.Length(); d += 0.05f) {
    const glm::quat q = path.GetRotationAtDistance(d, EndOfPathInstruction::Stop);
    EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) &&
                std::isfinite(q.z));
    EXPECT_NEAR(glm::length(glm::vec4(q.x, q.y, q.z, q.w)), 1.0f, 1e-4f);
  }
}

TEST(VertexPath, ClosedPathIsContinuousAcrossTheSeam) {
  const VertexPath path(BezierPathData::FromAnchors(CircleAnchors(15, 6, 2.0f), true));
  const float len = path.Length();
  // A closed path stores its starting point again as the last vertex, so the two must match
  // exactly.
  ExpectVecNear(path.GetPoint(0), path.GetPoint(path.NumPoints() - 1), 0);
  ExpectVecNear(path.GetPointAtDistance(len - 1e-3f), path.GetPointAtDistance(0), 2e-3f);
  ExpectVecNear(path.GetPointAtDistance(len + 1.0f), path.GetPointAtDistance(1.0f), 1e-3f);
  ExpectVecNear(path.GetPointAtDistance(-1.0f), path.GetPointAtDistance(len - 1.0f), 1e-3f);
  EXPECT_GT(glm::dot(path.GetDirectionAtDistance(len - 0.01f), path.GetDirectionAtDistance(0.01f)),
            0.999f);
  ExpectVecNear(path.GetTangent(0), path.GetTangent(path.NumPoints() - 1), 0);
  // No jump anywhere: neighbouring samples are close.
  glm::vec3 prev = path.GetPointAtDistance(-2.0f);
  for (float d = -2.0f; d < len + 2.0f; d += 0.05f) {
    const glm::vec3 p = path.GetPointAtDistance(d);
    // A chord is not longer than the path between its ends, so 0.05 of travel moves the point by
    // at most 0.05, plus 0.001 for rounding.
    EXPECT_LT(glm::length(p - prev), 0.051f) << d;
    prev = p;
  }
}

TEST(VertexPath, ClosestDistanceAlongPath) {
  const VertexPath straight = StraightZ(100);
  EXPECT_NEAR(straight.GetClosestDistanceAlongPath({3, 1, 42}), 42.0f, 1e-3f);
  EXPECT_NEAR(straight.GetClosestDistanceAlongPath({0, 0, 250}), 100.0f, 1e-3f);
  EXPECT_NEAR(straight.GetClosestDistanceAlongPath({0, 0, -5}), 0.0f, 1e-3f);
  ExpectVecNear(straight.GetClosestPointOnPath({3, 1, 42}), {0, 0, 42}, 1e-3f);

  const VertexPath arc(QuarterCircle(10));
  const float d =
      arc.GetClosestDistanceAlongPath({12 * std::cos(kPi / 6), 5, 12 * std::sin(kPi / 6)});
  // The query point is 30 degrees round, outside the circle and 5 above it. The closest point is
  // at the same angle, at a distance of 10 * pi / 6, about 5.236.
  EXPECT_NEAR(d, 10.0f * kPi / 6, 0.02f);
}

// ---------------------------------------------------------------------------------------------
// Degenerate paths

TEST(VertexPath, DegeneratePathsAnswerEveryQuery) {
  struct Case {
    const char* name;
    BezierPathData data;
    size_t points;
    glm::vec3 first;
  };
  // The empty path has no vertices and answers with the origin; the others keep a single vertex.
  // Three open points are one short of a segment, so just the first remains.
  const Case cases[] = {
      {"empty", {}, 0, {0, 0, 0}},
      {"single anchor", BezierPathData::FromAnchors({{1, 2, 3}}, false), 1, {1, 2, 3}},
      {"coincident anchors",
       BezierPathData::FromAnchors({{4, 0, 4}, {4, 0, 4}, {4, 0, 4}}, false),
       1,
       {4, 0, 4}},
      {"coincident closed",
       BezierPathData::FromAnchors({{4, 0, 4}, {4, 0, 4}, {4, 0, 4}}, true),
       1,
       {4, 0, 4}},
      {"too few points", BezierPathData{{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, false}, 1, {1, 1, 1}},
  };
  using E = EndOfPathInstruction;
  for (const Case& c : cases) {
    const VertexPath path(c.data);
    EXPECT_EQ(path.Length(), 0.0f) << c.name;
    EXPECT_EQ(path.NumPoints(), c.points) << c.name;
    ExpectVecNear(path.GetPoint(5), c.first, 0);
    for (const E rule : {E::Loop, E::Reverse, E::Stop}) {
      for (const float d : {-1.0f, 0.0f, 3.0f}) {
        ExpectVecNear(path.GetPointAtDistance(d, rule), c.first, 0);
        // With no direction to derive, the frame falls back to forward +z, right +x and up +y,
        // which is the identity rotation.
        ExpectVecNear(path.GetDirectionAtDistance(d, rule), {0, 0, 1}, 0);
        ExpectVecNear(path.GetNormalAtDistance(d, rule), {1, 0, 0}, 0);
        ExpectVecNear(path.GetUpAtDistance(d, rule), {0, 1, 0}, 0);
        const glm::quat q = path.GetRotationAtDistance(d, rule);
        EXPECT_EQ(q.w, 1.0f);
        // Wrapping a distance by a length of 0 would give NaN, so the mapped distance has to be a
        // plain 0.
        EXPECT_EQ(path.MapDistance(d, rule), 0.0f);
      }
    }
    EXPECT_EQ(path.GetClosestDistanceAlongPath({9, 9, 9}), 0.0f);
  }
  const VertexPath defaulted;
  EXPECT_EQ(defaulted.NumPoints(), 0u);
  ExpectVecNear(defaulted.GetPointAtDistance(10), {0, 0, 0}, 0);
}

}  // namespace
}  // namespace lp
