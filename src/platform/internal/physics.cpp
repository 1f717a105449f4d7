// Physics steps: gravity bodies, then trigger contacts found by a sweep along z (tracks are long
// in z, so sorting by z skips almost every pair). Colliders stay in the order of the last sweep,
// so the next sort has almost nothing to move, and contacts live in sorted vectors: a step costs
// about the number of colliders plus the number of near pairs, and allocates nothing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "platform/internal/engine_internals.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene_object.h"

namespace lp {

glm::vec3 Physics::Gravity() { return {0.0f, -9.81f, 0.0f}; }

void Physics::IgnoreCollisionsWithin(std::string_view tag) {
  if (Engine* engine = Engine::Current()) engine->Internal().physics.IgnoreWithin(tag);
}

namespace {

using WorldShape = PhysicsWorld::WorldShape;

bool HasBodyAbove(const SceneObject& object) {
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
    if (t->Owner().GetComponent<Rigidbody>()) return true;
  return false;
}

// False for a collider of a shape the physics does not know (only spheres and boxes exist
// today); such a collider takes part in no contact rather than being read as the wrong shape.
bool ShapeOf(Collider& c, WorldShape& s) {
  const Collider::Shape kind = c.GetShape();
  if (kind == Collider::Shape::Unknown) return false;
  Transform& t = c.GetTransform();
  s.center = t.TransformPoint(c.center);
  const glm::vec3 scale = glm::abs(t.LossyScale());
  if (kind == Collider::Shape::Sphere) {
    s.sphere = true;
    s.radius = static_cast<SphereCollider&>(c).radius * std::max({scale.x, scale.y, scale.z});
    s.min = s.center - glm::vec3(s.radius);
    s.max = s.center + glm::vec3(s.radius);
  } else {
    s.sphere = false;
    s.halfExtents = static_cast<BoxCollider&>(c).size * 0.5f * scale;
    s.axes = glm::mat3_cast(t.Rotation());
    const glm::vec3 reach = glm::abs(s.axes[0]) * s.halfExtents.x +
                            glm::abs(s.axes[1]) * s.halfExtents.y +
                            glm::abs(s.axes[2]) * s.halfExtents.z;
    s.min = s.center - reach;
    s.max = s.center + reach;
  }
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

// The collider's own size: a sphere's radius (in x), a box's size.
glm::vec3 OwnSize(const Collider& c) {
  switch (c.GetShape()) {
    case Collider::Shape::Sphere:
      return glm::vec3(static_cast<const SphereCollider&>(c).radius, 0, 0);
    case Collider::Shape::Box:
      return static_cast<const BoxCollider&>(c).size;
    case Collider::Shape::Unknown:
      break;
  }
  return glm::vec3(0.0f);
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

bool PhysicsWorld::ContactLess(const Contact& x, const Contact& y) {
  if (x.order != y.order) return x.order < y.order;
  if (x.a.generation != y.a.generation) return x.a.generation < y.a.generation;
  return x.b.generation < y.b.generation;
}

void PhysicsWorld::EraseContactsOf(ObjectId id, std::vector<Contact>* gone) {
  auto out = contacts_.begin();
  for (const Contact& c : contacts_) {
    if (c.a == id || c.b == id) {
      if (gone) gone->push_back(c);
    } else {
      *out++ = c;
    }
  }
  contacts_.erase(out, contacts_.end());
}

void PhysicsWorld::Register(Collider& collider) {
  order_.push_back(static_cast<uint32_t>(entries_.size()));
  entries_.push_back({});
  entries_.back().collider = &collider;
}

void PhysicsWorld::Register(Rigidbody& body) {
  bodies_.push_back(&body);
  ++bodiesEpoch_;
}

void PhysicsWorld::Unregister(Collider& collider) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.collider == &collider; });
  if (it != entries_.end()) {
    const auto gone = static_cast<uint32_t>(it - entries_.begin());
    entries_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), gone), order_.end());
    for (uint32_t& index : order_)
      if (index > gone) --index;
  }
  EraseContactsOf(collider.Id(), nullptr);
}

void PhysicsWorld::Unregister(Rigidbody& body) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &body), bodies_.end());
  ++bodiesEpoch_;
}

void PhysicsWorld::Forget(const Collider& collider) {
  EraseContactsOf(collider.Id(), &pendingExits_);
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

void PhysicsWorld::IgnoreWithin(std::string_view tag) {
  if (std::find(crowdTags_.begin(), crowdTags_.end(), tag) != crowdTags_.end()) return;
  if (crowdTags_.size() == 127) {  // two sweep lists per crowd, numbered in a byte
    Debug::LogError("physics: too many tags ignored within; '" + std::string(tag) +
                    "' still meets itself");
    return;
  }
  crowdTags_.emplace_back(tag);
  ++crowdEpoch_;
}

uint8_t PhysicsWorld::CrowdOf(const SceneObject& object) const {
  for (size_t i = 0; i < crowdTags_.size(); ++i)
    if (object.CompareTag(crowdTags_[i])) return static_cast<uint8_t>(i + 1);
  return 0;
}

// Remakes the shape only when the collider's world matrix or its own values changed; false for
// a collider of a shape the physics does not know.
bool PhysicsWorld::UpdateShape(Entry& e) {
  const Collider& c = *e.collider;
  const glm::mat4& matrix = c.GetTransform().LocalToWorldMatrix();
  const glm::vec3 size = OwnSize(c);
  // Compared as bits: glm's own == goes float by float, and this runs for every collider.
  if (e.hasShape && std::memcmp(&e.shapeMatrix, &matrix, sizeof matrix) == 0 &&
      std::memcmp(&e.shapeCenter, &c.center, sizeof c.center) == 0 &&
      std::memcmp(&e.shapeSize, &size, sizeof size) == 0)
    return true;
  e.hasShape = ShapeOf(*e.collider, e.shape);
  e.shapeMatrix = matrix;
  e.shapeCenter = c.center;
  e.shapeSize = size;
  return e.hasShape;
}

inline void PhysicsWorld::UpdateCrowdAndBody(Entry& e) {
  const SceneObject& owner = e.collider->Owner();
  if (e.crowdEpoch != crowdEpoch_ || e.crowdTagVersion != owner.tagVersion_) [[unlikely]] {
    e.crowd = CrowdOf(owner);
    e.crowdEpoch = crowdEpoch_;
    e.crowdTagVersion = owner.tagVersion_;
  }
  if (e.bodiesEpoch != bodiesEpoch_) [[unlikely]] {
    e.hasBody = HasBodyAbove(owner);
    e.bodiesEpoch = bodiesEpoch_;
  }
}

// The colliders that are on, in the order of the last sweep, each listed in the sweep of its
// crowd and body.
void PhysicsWorld::GatherShapes() {
  sweeps_.resize(2 * (crowdTags_.size() + 1));
  for (std::vector<SweepKey>& keys : sweeps_) keys.clear();
  idle_.clear();
  for (const uint32_t index : order_) {
    Entry& e = entries_[index];
    if (!e.collider->IsActiveAndEnabled() || !UpdateShape(e)) {
      idle_.push_back(index);
      continue;
    }
    UpdateCrowdAndBody(e);
    sweeps_[2 * e.crowd + (e.hasBody ? 1 : 0)].push_back({e.shape.min.z, index});
  }
}

// Orders a sweep by the shapes' near ends. Things move a little per step, so the keys come
// almost sorted and an insertion sort touches each about once; a scene that arrives all at once
// (a level load) hands over to a full sort instead of paying for every inversion.
void PhysicsWorld::SortAlongZ(std::vector<SweepKey>& keys) {
  auto less = [](const SweepKey& x, const SweepKey& y) { return x.minZ < y.minZ; };
  size_t budget = 4 * keys.size() + 16;
  for (size_t i = 1; i < keys.size(); ++i) {
    const SweepKey key = keys[i];
    size_t j = i;
    for (; j > 0 && less(key, keys[j - 1]) && budget > 0; --j, --budget) keys[j] = keys[j - 1];
    keys[j] = key;
    if (budget == 0) {
      std::sort(keys.begin(), keys.end(), less);
      break;
    }
  }
}

void PhysicsWorld::TestPair(const Entry& a, const Entry& b) {
  const WorldShape& sa = a.shape;
  const WorldShape& sb = b.shape;
  if (sa.min.x > sb.max.x || sb.min.x > sa.max.x || sa.min.y > sb.max.y || sb.min.y > sa.max.y)
    return;
  if (!a.collider->isTrigger && !b.collider->isTrigger) return;
  if (&a.collider->Owner() == &b.collider->Owner()) return;
  if (!Overlap(sa, sb)) return;
  ObjectId ia = a.collider->Id(), ib = b.collider->Id();
  if (ib.index < ia.index) std::swap(ia, ib);
  now_.push_back({ia, ib, (static_cast<uint64_t>(ia.index) << 32) | ib.index});
}

// Every pair of one sorted sweep whose extents along z meet.
void PhysicsWorld::SweepWithin(const std::vector<SweepKey>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const Entry& a = entries_[keys[i].entry];
    for (size_t j = i + 1; j < keys.size() && keys[j].minZ <= a.shape.max.z; ++j)
      TestPair(a, entries_[keys[j].entry]);
  }
}

// Every pair of one from each of two sorted sweeps whose extents along z meet: whichever list
// has the nearer next end takes its turn against the other's window, so each pair is met once.
void PhysicsWorld::SweepBetween(const std::vector<SweepKey>& x, const std::vector<SweepKey>& y) {
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (x[i].minZ <= y[j].minZ) {
      const Entry& a = entries_[x[i++].entry];
      for (size_t k = j; k < y.size() && y[k].minZ <= a.shape.max.z; ++k)
        TestPair(a, entries_[y[k].entry]);
    } else {
      const Entry& b = entries_[y[j++].entry];
      for (size_t k = i; k < x.size() && x[k].minZ <= b.shape.max.z; ++k)
        TestPair(entries_[x[k].entry], b);
    }
  }
}

// A pair needs a body on one side, and members of one crowd never meet each other, so neither
// a track full of still triggers nor a crowd piled up costs more than a line of them.
void PhysicsWorld::FindContacts() {
  now_.clear();
  for (std::vector<SweepKey>& keys : sweeps_) SortAlongZ(keys);
  for (size_t i = 0; i < sweeps_.size(); ++i) {
    for (size_t j = i; j < sweeps_.size(); ++j) {
      const bool anyBody = i % 2 == 1 || j % 2 == 1;
      const bool oneCrowd = i / 2 == j / 2 && i / 2 != 0;
      if (!anyBody || oneCrowd) continue;
      if (i == j)
        SweepWithin(sweeps_[i]);
      else
        SweepBetween(sweeps_[i], sweeps_[j]);
    }
  }
  std::sort(now_.begin(), now_.end(),
            [](const Contact& x, const Contact& y) { return ContactLess(x, y); });
  // The next step starts from this order.
  size_t k = 0;
  for (const std::vector<SweepKey>& keys : sweeps_)
    for (const SweepKey& key : keys) order_[k++] = key.entry;
  for (const uint32_t index : idle_) order_[k++] = index;
}

void PhysicsWorld::Step(Engine& /*engine*/, float dt) {
  for (Rigidbody* body : bodies_) {
    if (body->isKinematic || !body->useGravity || !body->IsActiveAndEnabled()) continue;
    body->velocity += Physics::Gravity() * dt;
    Transform& t = body->GetTransform();
    t.SetPosition(t.Position() + body->velocity * dt);
  }

  GatherShapes();
  FindContacts();

  // Contacts held on from the last step stay; new ones join as their enter is reported, so a
  // collider switched off by a callback only ever exits contacts someone has heard of. Both
  // lists are sorted, so one merge splits them, and enters and exits come in id order.
  entered_.clear();
  exited_.clear();
  kept_.clear();
  size_t i = 0, j = 0;
  while (i < now_.size() || j < contacts_.size()) {
    if (j == contacts_.size() || (i < now_.size() && ContactLess(now_[i], contacts_[j]))) {
      entered_.push_back(now_[i++]);
    } else if (i == now_.size() || ContactLess(contacts_[j], now_[i])) {
      exited_.push_back(contacts_[j++]);
    } else {
      kept_.push_back(now_[i++]);
      ++j;
    }
  }
  contacts_.swap(kept_);

  reporting_ = true;
  pendingExits_.insert(pendingExits_.end(), exited_.begin(), exited_.end());
  ReportPendingExits();
  for (const Contact& c : entered_) {
    // An earlier callback may have switched one of them off.
    auto* a = static_cast<Collider*>(LookupObject(c.a));
    auto* b = static_cast<Collider*>(LookupObject(c.b));
    if (!a || !b || !a->IsActiveAndEnabled() || !b->IsActiveAndEnabled()) continue;
    contacts_.insert(std::lower_bound(contacts_.begin(), contacts_.end(), c, &ContactLess), c);
    ReportTrigger(*a, *b, true);
    ReportPendingExits();
  }
  reporting_ = false;
}

}  // namespace lp
