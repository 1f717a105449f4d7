// The engine's subsystems, private to the platform layer: routines, tweens, physics contacts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/tween.h"

namespace lp {

class RectTransform;

// Runs the routines of all components; each belongs to the component that started it.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineId Add(Routine::Handle handle, Component& owner, std::string name);
  void ResumeDue(double now, uint64_t frame);  // everything but end-of-frame waits
  void ResumeEndOfFrame();
  void Kill(RoutineId id);
  void KillNamed(const Component& owner, std::string_view name);
  void KillAllOf(const Component& owner);
  size_t Count() const;

 private:
  struct Entry {
    Routine::Handle handle;
    const Component* owner;
    ObjectId ownerId;
    std::string name;
    RoutineId id;
    bool running = false;
    bool dead = false;
  };
  void Resume(Entry& e);
  void KillEntry(Entry& e);
  void Compact();

  std::vector<Entry> entries_;
  RoutineId nextId_ = 1;
  int depth_ = 0;  // resume passes in progress: entries are only removed at depth 0
};

class TweenManager {
 public:
  Tween& Adopt(std::unique_ptr<Tween> tween);
  std::unique_ptr<Tween> Release(Tween& tween);  // a sequence takes it over
  void Advance(float dt);
  void KillLinkedTo(ObjectId link);
  size_t Count() const;  // not finished or killed
  TweenId NextId() { return nextId_++; }
  TweenId PeekNextId() const { return nextId_; }
  // Runs `callback`; every tween it starts gets `leftover` seconds of head start this frame.
  void RunHandingOn(float leftover, const std::function<void()>& callback);
  Tween* Find(TweenId id);         // a live tween or sequence step
  Tween* FindManaged(TweenId id);  // a live tween of the manager's own, not in a sequence

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<std::pair<Tween*, float>> headStarts_;  // made in a completion callback
  bool advancing_ = false;
  TweenId nextId_ = 1;
};

class PhysicsWorld {
 public:
  void Register(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Collider& collider);
  void Unregister(Rigidbody& body);
  void HierarchyChanged() { ++bodiesEpoch_; }  // a reparenting may give a collider a body
  void Step(Engine& engine, float dt);
  void Forget(const Collider& collider);  // ends its contacts and reports their exits
  void Clear() { contacts_.clear(); }
  size_t ContactCount() const { return contacts_.size(); }
  void IgnoreWithin(std::string_view tag);

  // A collider's shape in world space.
  struct WorldShape {
    glm::vec3 center;
    glm::vec3 halfExtents;  // box only
    glm::mat3 axes;         // box only, columns are the box's world axes
    float radius;           // sphere only
    glm::vec3 min, max;     // bounding box
    bool sphere;
  };

 private:
  // What a step needs to know of a collider, kept from step to step: most colliders stand
  // still, and their shape, crowd and body are only worked out again when something changed.
  struct Entry {
    Collider* collider;
    WorldShape shape;
    glm::mat4 shapeMatrix;  // the world matrix and the collider's own values `shape` was made of
    glm::vec3 shapeCenter, shapeSize;
    bool hasShape = false;
    bool hasBody = false;  // the collider's object or one above it carries a Rigidbody
    uint8_t crowd = 0;     // 0, or 1 + the index of the ignored-within tag its object carries
    uint32_t crowdTagVersion = 0;
    uint64_t crowdEpoch = 0, bodiesEpoch = 0;  // 0: never worked out
  };
  struct Contact {
    ObjectId a, b;   // a < b by index
    uint64_t order;  // a's index, then b's: most comparisons end here
    bool operator==(const Contact& o) const { return a == o.a && b == o.b; }
  };
  static bool ContactLess(const Contact& x, const Contact& y);
  struct SweepKey {
    float minZ;
    uint32_t entry;  // index into entries_
  };
  void GatherShapes();
  bool UpdateShape(Entry& e);
  void UpdateCrowdAndBody(Entry& e);
  void SortAlongZ(std::vector<SweepKey>& keys);
  void FindContacts();
  void SweepWithin(const std::vector<SweepKey>& keys);
  void SweepBetween(const std::vector<SweepKey>& x, const std::vector<SweepKey>& y);
  void TestPair(const Entry& a, const Entry& b);
  uint8_t CrowdOf(const SceneObject& object) const;
  void EraseContactsOf(ObjectId id, std::vector<Contact>* gone);
  void ReportPendingExits();

  std::vector<Contact> contacts_;      // sorted by ContactLess
  std::vector<Contact> pendingExits_;  // ended, exit not yet reported
  bool reporting_ = false;             // a step is reporting enters and exits
  std::vector<Entry> entries_;         // one per registered collider
  std::vector<uint32_t> order_;        // entries in the order of the last sweep, so nearly sorted
  std::vector<Rigidbody*> bodies_;
  uint64_t bodiesEpoch_ = 1;  // grows when bodies come, go or objects change parents
  uint64_t crowdEpoch_ = 1;   // grows when a tag is ignored within
  std::vector<std::string> crowdTags_;
  // Sweep lists, two per crowd (0: outside any crowd): colliders without a body, then with one.
  // Reused every step so that a step allocates nothing once the level is running.
  std::vector<std::vector<SweepKey>> sweeps_;
  std::vector<uint32_t> idle_;  // entries switched off this step
  std::vector<Contact> now_, entered_, exited_, kept_;
};

struct Engine::Internals {
  RoutineScheduler routines;
  TweenManager tweens;
  PhysicsWorld physics;
  std::vector<RectTransform*> hitAreas;  // UI rectangles that take pointer input
};

// Reports enter/exit between two colliders to every component of both objects.
void ReportTrigger(Collider& a, Collider& b, bool enter);

}  // namespace lp
