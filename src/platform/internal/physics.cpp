// Physics steps: gravity bodies, then trigger contacts found by a sweep along z (tracks are long
// in z, so sorting by z skips almost every pair).
#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/internal/engine_internals.h"
#include "platform/physics.h"
#include "platform/scene_object.h"

namespace lp {

glm::vec3 Physics::Gravity() { return {0.0f, -9.81f, 0.0f}; }

namespace {

struct WorldShape {
  Collider* collider;
  bool sphere;
  glm::vec3 center;
  glm::vec3 halfExtents;  // box only
  glm::mat3 axes;         // box only, columns are the box's world axes
  float radius;           // sphere only
  glm::vec3 min, max;     // bounding box
  bool hasBody;
};

bool HasBodyAbove(const SceneObject& object) {
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
    if (t->Owner().GetComponent<Rigidbody>()) return true;
  return false;
}

// False for a collider of a shape the physics does not know (only spheres and boxes exist
// today); such a collider takes part in no contact rather than being read as the wrong shape.
bool ShapeOf(Collider& c, WorldShape& s) {
  Transform& t = c.GetTransform();
  s = WorldShape{};
  s.collider = &c;
  s.center = t.TransformPoint(c.center);
  const glm::vec3 scale = glm::abs(t.LossyScale());
  if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    s.sphere = true;
    s.radius = sphere->radius * std::max({scale.x, scale.y, scale.z});
    s.min = s.center - glm::vec3(s.radius);
    s.max = s.center + glm::vec3(s.radius);
  } else if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    s.sphere = false;
    s.halfExtents = box->size * 0.5f * scale;
    s.axes = glm::mat3_cast(t.Rotation());
    const glm::vec3 reach = glm::abs(s.axes[0]) * s.halfExtents.x +
                            glm::abs(s.axes[1]) * s.halfExtents.y +
                            glm::abs(s.axes[2]) * s.halfExtents.z;
    s.min = s.center - reach;
    s.max = s.center + reach;
  } else {
    return false;
  }
  s.hasBody = HasBodyAbove(c.Owner());
  return true;
}

glm::vec3 ClosestPointInBox(const WorldShape& box, const glm::vec3& p) {
  const glm::vec3 d = p - box.center;
  glm::vec3 result = box.center;
  for (int i = 0; i < 3; ++i) {
    const float distance =
        std::clamp(glm::dot(d, box.axes[i]), -box.halfExtents[i], box.halfExtents[i]);
    result += box.axes[i] * distance;
  }
  return result;
}

bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
  // Separating axes: three face normals of each box and their nine cross products.
  const glm::vec3 d = b.center - a.center;
  auto separated = [&](const glm::vec3& axis) {
    if (glm::dot(axis, axis) < 1e-10f) return false;
    float ra = 0, rb = 0;
    for (int i = 0; i < 3; ++i) {
      ra += std::abs(glm::dot(a.axes[i], axis)) * a.halfExtents[i];
      rb += std::abs(glm::dot(b.axes[i], axis)) * b.halfExtents[i];
    }
    return std::abs(glm::dot(d, axis)) > ra + rb;
  };
  for (int i = 0; i < 3; ++i)
    if (separated(a.axes[i]) || separated(b.axes[i])) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separated(glm::cross(a.axes[i], b.axes[j]))) return false;
  return true;
}

bool Overlap(const WorldShape& a, const WorldShape& b) {
  if (a.sphere && b.sphere) {
    const float r = a.radius + b.radius;
    const glm::vec3 d = a.center - b.center;
    return glm::dot(d, d) <= r * r;
  }
  if (a.sphere != b.sphere) {
    const WorldShape& sphere = a.sphere ? a : b;
    const WorldShape& box = a.sphere ? b : a;
    const glm::vec3 d = ClosestPointInBox(box, sphere.center) - sphere.center;
    return glm::dot(d, d) <= sphere.radius * sphere.radius;
  }
  return BoxesOverlap(a, b);
}

}  // namespace

void ReportTrigger(Collider& a, Collider& b, bool enter) {
  auto notify = [enter](Collider& self, Collider& other) {
    std::vector<Weak<Component>> targets;
    for (auto& c : self.Owner().Components()) targets.push_back(c.get());
    for (auto& weak : targets) {
      Component* c = weak.Get();
      if (!c || !c->IsActiveAndEnabled()) continue;
      if (enter)
        c->OnTriggerEnter(other);
      else
        c->OnTriggerExit(other);
    }
  };
  Weak<Collider> wa(&a), wb(&b);
  notify(a, b);
  if (wa && wb) notify(b, a);
}

void PhysicsWorld::Unregister(Collider& collider) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &collider), colliders_.end());
  const ObjectId id = collider.Id();
  for (auto it = contacts_.begin(); it != contacts_.end();)
    it = (it->a == id || it->b == id) ? contacts_.erase(it) : std::next(it);
}

void PhysicsWorld::Unregister(Rigidbody& body) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &body), bodies_.end());
}

void PhysicsWorld::Forget(const Collider& collider) {
  const ObjectId id = collider.Id();
  std::vector<Contact> gone;
  for (const Contact& c : contacts_)
    if (c.a == id || c.b == id) gone.push_back(c);
  for (const Contact& c : gone) contacts_.erase(c);
  pendingExits_.insert(pendingExits_.end(), gone.begin(), gone.end());
  // Inside a step's reports the exit waits until the report in progress is over, so everyone
  // hears an enter before its exit.
  if (!reporting_) ReportPendingExits();
}

void PhysicsWorld::ReportPendingExits() {
  while (!pendingExits_.empty()) {
    std::vector<Contact> exits;
    exits.swap(pendingExits_);
    for (const Contact& c : exits) {
      auto* a = static_cast<Collider*>(LookupObject(c.a));
      auto* b = static_cast<Collider*>(LookupObject(c.b));
      if (a && b) ReportTrigger(*a, *b, false);
    }
  }
}

void PhysicsWorld::Step(Engine& /*engine*/, float dt) {
  for (Rigidbody* body : bodies_) {
    if (body->isKinematic || !body->useGravity || !body->IsActiveAndEnabled()) continue;
    body->velocity += Physics::Gravity() * dt;
    Transform& t = body->GetTransform();
    t.SetPosition(t.Position() + body->velocity * dt);
  }

  std::vector<WorldShape> shapes;
  shapes.reserve(colliders_.size());
  for (Collider* c : colliders_) {
    WorldShape shape;
    if (c->IsActiveAndEnabled() && ShapeOf(*c, shape)) shapes.push_back(shape);
  }
  std::sort(shapes.begin(), shapes.end(),
            [](const WorldShape& a, const WorldShape& b) { return a.min.z < b.min.z; });

  std::unordered_set<Contact, ContactHash> now;
  for (size_t i = 0; i < shapes.size(); ++i) {
    const WorldShape& a = shapes[i];
    for (size_t j = i + 1; j < shapes.size() && shapes[j].min.z <= a.max.z; ++j) {
      const WorldShape& b = shapes[j];
      if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
      if (!a.hasBody && !b.hasBody) continue;
      if (&a.collider->Owner() == &b.collider->Owner()) continue;
      if (a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y)
        continue;
      if (!Overlap(a, b)) continue;
      ObjectId ia = a.collider->Id(), ib = b.collider->Id();
      if (ib.index < ia.index) std::swap(ia, ib);
      now.insert({ia, ib});
    }
  }

  // Contacts held on from the last step stay; new ones join as their enter is reported, so a
  // collider switched off by a callback only ever exits contacts someone has heard of.
  std::unordered_set<Contact, ContactHash> kept;
  std::vector<Contact> entered, exited;
  for (const Contact& c : now) {
    if (contacts_.count(c))
      kept.insert(c);
    else
      entered.push_back(c);
  }
  for (const Contact& c : contacts_)
    if (!now.count(c)) exited.push_back(c);
  // Report in a stable order (by id), not hash order, so runs repeat exactly.
  auto byId = [](const Contact& x, const Contact& y) {
    return x.a.index != y.a.index ? x.a.index < y.a.index : x.b.index < y.b.index;
  };
  std::sort(entered.begin(), entered.end(), byId);
  std::sort(exited.begin(), exited.end(), byId);
  contacts_ = std::move(kept);

  reporting_ = true;
  pendingExits_.insert(pendingExits_.end(), exited.begin(), exited.end());
  ReportPendingExits();
  for (const Contact& c : entered) {
    // An earlier callback may have switched one of them off.
    auto* a = static_cast<Collider*>(LookupObject(c.a));
    auto* b = static_cast<Collider*>(LookupObject(c.b));
    if (!a || !b || !a->IsActiveAndEnabled() || !b->IsActiveAndEnabled()) continue;
    contacts_.insert(c);
    ReportTrigger(*a, *b, true);
    ReportPendingExits();
  }
  reporting_ = false;
}

}  // namespace lp
