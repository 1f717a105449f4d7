// Transform: where a scene object is. Local position, rotation and scale relative to the parent;
// world values are derived (and cached until something above changes). Rotations are
// quaternions; Euler angles are in degrees, applied z, then x, then y. Axes: x right, y up,
// z forward.
//   obj->GetTransform().SetParent(&other->GetTransform(), /*worldPositionStays=*/true);
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace lp {

class SceneObject;

glm::quat QuatFromEuler(const glm::vec3& degrees);   // z, then x, then y
glm::vec3 EulerFromQuat(const glm::quat& rotation);  // each angle in [0, 360)

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Owner() const { return owner_; }

  // local pose
  const glm::vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const glm::vec3& p);
  const glm::quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const glm::quat& q);
  glm::vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }
  const glm::vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const glm::vec3& s);

  // world pose
  glm::vec3 Position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat Rotation() const;
  void SetRotation(const glm::quat& q);
  glm::vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
  glm::vec3 LossyScale() const;  // world scale, exact without skew
  const glm::mat4& LocalToWorldMatrix() const;
  glm::mat4 WorldToLocalMatrix() const;

  glm::vec3 Forward() const;  // world +z of this transform
  glm::vec3 Right() const;    // world +x
  glm::vec3 Up() const;       // world +y
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const;  // rotation only
  // Turns so that forward points at the world point, keeping up as close to `up` as possible.
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& up = {0, 1, 0});

  // hierarchy
  Transform* Parent() const { return parent_; }
  // Moves under a new parent (null: the scene root), keeping the world pose when asked.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // null when out of range
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  // Moves it after its siblings, so that it draws above them; a root stays where it is.
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  // A descendant by a "/"-separated path of names relative to this transform; null if none.
  Transform* Find(std::string_view path) const;
  Transform& Root();

 private:
  friend class Engine;
  void MarkWorldDirty();
  void DetachFromParent();

  SceneObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  // World values derived from the local pose and the parents', recomputed only after a change
  // above: a chain member moved every frame asks for its parent's inverse dozens of times.
  mutable glm::mat4 localToWorld_{1.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 worldScale_{1.0f};
  mutable glm::mat4 worldToLocal_{1.0f};
  mutable bool worldDirty_ = true;
  mutable bool inverseDirty_ = true;  // worldToLocal_ lags localToWorld_
};

}  // namespace lp
