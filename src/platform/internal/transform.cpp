// Transform math: cached local-to-world matrices, re-parenting, look-at and Euler conversion.
#include "platform/transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/scene_object.h"

namespace lp {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

float WrapDegrees(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f - 1e-4f) a = 0;
  return a;
}
}  // namespace

glm::quat QuatFromEuler(const glm::vec3& d) {
  const glm::quat qy = glm::angleAxis(d.y * kDegToRad, glm::vec3(0, 1, 0));
  const glm::quat qx = glm::angleAxis(d.x * kDegToRad, glm::vec3(1, 0, 0));
  const glm::quat qz = glm::angleAxis(d.z * kDegToRad, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
  // Inverse of R = Ry * Rx * Rz: read pitch from the forward vector's height.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y, z;
  if (std::abs(sinX) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // looking straight up or down: fold roll into yaw
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {WrapDegrees(x * kRadToDeg), WrapDegrees(y * kRadToDeg), WrapDegrees(z * kRadToDeg)};
}

void Transform::MarkWorldDirty() {
  if (worldDirty_) return;  // a dirty node's whole subtree is already dirty
  worldDirty_ = true;
  for (Transform* child : children_) child->MarkWorldDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  if (!worldDirty_ && !(parent_ && parent_->worldDirty_)) {
    // A move changes only the translation of a clean world matrix: work that column out as the
    // full product does, to the bit, and keep the rest. Things that move every frame then
    // never pay for their whole matrix.
    if (parent_) {
      const glm::mat4& parent = parent_->localToWorld_;
      localToWorld_[3] = parent[0] * p.x + parent[1] * p.y + parent[2] * p.z + parent[3];
    } else {
      localToWorld_[3] = glm::vec4(p, 1.0f);
    }
    inverseDirty_ = true;
    for (Transform* child : children_) child->MarkWorldDirty();
    return;
  }
  worldDirty_ = false;  // force the walk: children may be clean
  MarkWorldDirty();
}

void Transform::SetLocalRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(q);
  worldDirty_ = false;
  MarkWorldDirty();
}

void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  worldDirty_ = false;
  MarkWorldDirty();
}

namespace {

// translate(p) * rotate(q) * scale(s), written out: the products with the zeros and ones of
// those matrices are exact, so this gives the same bits as multiplying them.
glm::mat4 LocalMatrix(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  const glm::mat3 r = glm::mat3_cast(q);
  return glm::mat4(glm::vec4(r[0] * s.x, 0.0f), glm::vec4(r[1] * s.y, 0.0f),
                   glm::vec4(r[2] * s.z, 0.0f), glm::vec4(p, 1.0f));
}

// parent * local for two matrices whose last rows are (0, 0, 0, 1): the terms a full product
// would add for that row are exact zeros, so the result has the same bits.
glm::mat4 AffineProduct(const glm::mat4& parent, const glm::mat4& local) {
  glm::mat4 result;
  for (int i = 0; i < 3; ++i) {
    result[i] = parent[0] * local[i][0] + parent[1] * local[i][1] + parent[2] * local[i][2];
  }
  result[3] =
      parent[0] * local[3][0] + parent[1] * local[3][1] + parent[2] * local[3][2] + parent[3];
  return result;
}

}  // namespace

const glm::mat4& Transform::LocalToWorldMatrix() const {
  if (worldDirty_) {
    const glm::mat4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
    if (parent_) {
      localToWorld_ = AffineProduct(parent_->LocalToWorldMatrix(), local);
      worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
      worldScale_ = parent_->worldScale_ * localScale_;
    } else {
      localToWorld_ = local;
      worldRotation_ = localRotation_;
      worldScale_ = localScale_;
    }
    worldDirty_ = false;
    inverseDirty_ = true;
  }
  return localToWorld_;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
  const glm::mat4& localToWorld = LocalToWorldMatrix();
  if (inverseDirty_) {
    worldToLocal_ = glm::inverse(localToWorld);
    inverseDirty_ = false;
  }
  return worldToLocal_;
}

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& p) {
  SetLocalPosition(parent_ ? glm::vec3(parent_->WorldToLocalMatrix() * glm::vec4(p, 1.0f)) : p);
}

glm::quat Transform::Rotation() const {
  LocalToWorldMatrix();
  return worldRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

glm::vec3 Transform::LossyScale() const {
  LocalToWorldMatrix();
  return worldScale_;
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& up) {
  glm::vec3 forward = worldPoint - Position();
  const float length = glm::length(forward);
  if (length < 1e-6f) return;  // nothing to look at: keep the pose
  forward /= length;
  glm::vec3 right = glm::cross(up, forward);
  if (glm::length(right) < 1e-6f) right = glm::cross(glm::vec3(0, 0, 1), forward);
  right = glm::normalize(right);
  const glm::vec3 trueUp = glm::cross(forward, right);
  SetRotation(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  const auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->children_)
      if (child->Owner().Name() == name) {
        next = child;
        break;
      }
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace lp
