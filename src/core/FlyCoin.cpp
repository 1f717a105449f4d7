// The coin's fields and the curve it flies along.
#include "core/FlyCoin.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/scene_loader.h"

glm::vec3 SlerpPosition(const glm::vec3& from, const glm::vec3& to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (t >= 1.0f) return to;
  const float fromLength = glm::length(from);
  const float toLength = glm::length(to);
  // From or to the origin there is no direction to turn: the coin goes straight.
  if (fromLength < 1e-6f || toLength < 1e-6f) return from + (to - from) * t;
  const glm::vec3 a = from / fromLength;
  const glm::vec3 b = to / toLength;
  const float cosAngle = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
  const float angle = std::acos(cosAngle);
  const float length = fromLength + (toLength - fromLength) * t;
  if (angle < 1e-5f) return a * length;
  // Opposite directions span no plane; turn about any axis at right angles to them.
  glm::vec3 axis = glm::cross(a, b);
  if (glm::length(axis) < 1e-6f) {
    axis = glm::cross(a, glm::vec3(1, 0, 0));
    if (glm::length(axis) < 1e-6f) axis = glm::cross(a, glm::vec3(0, 1, 0));
  }
  axis = glm::normalize(axis);
  const glm::vec3 side = glm::cross(axis, a);  // in the plane, a quarter turn from a toward b
  const float turned = angle * t;
  return (a * std::cos(turned) + side * std::sin(turned)) * length;
}

LP_REGISTER_COMPONENT(FlyCoin, LP_FIELD(FlyCoin, startPos), LP_FIELD(FlyCoin, range));
