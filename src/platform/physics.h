// Trigger volumes and rigid bodies: only what the game needs. Each physics step moves gravity
// bodies, then reports trigger enter and exit to the components of both objects. A pair is
// reported when the two colliders overlap, at least one is a trigger and at least one of the
// objects (or a parent) carries a Rigidbody.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <string_view>

#include "platform/component.h"

namespace lp {

class Collider : public Component {
 public:
  // Read by every physics step, so known without a cast; a collider of any other class is
  // of a shape the physics does not know and meets nothing.
  enum class Shape : uint8_t { Unknown, Sphere, Box };

  Collider() = default;
  Shape GetShape() const { return shape_; }

  bool isTrigger = false;
  glm::vec3 center{0.0f};  // in the object's local space
  // A disabled or deactivated collider leaves its contacts at once (exit is reported).

 protected:
  explicit Collider(Shape shape) : shape_(shape) {}

 private:
  Shape shape_ = Shape::Unknown;
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  float radius = 0.5f;
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  glm::vec3 size{1.0f};
};

class Rigidbody final : public Component {
 public:
  bool isKinematic = false;  // moved only by code
  bool useGravity = true;    // falls when not kinematic
  glm::vec3 velocity{0.0f};
};

namespace Physics {
glm::vec3 Gravity();  // (0, -9.81, 0)
// Colliders on objects carrying this tag never meet one another, though they still meet every
// other collider: for a crowd whose members have nothing to tell each other, which piled up
// would otherwise cost a pair for every two of them. Holds for the running engine's lifetime.
void IgnoreCollisionsWithin(std::string_view tag);
}  // namespace Physics

}  // namespace lp
