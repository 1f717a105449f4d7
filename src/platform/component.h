// Component: a behaviour attached to a scene object. Override the hooks you need; the engine
// calls them in this order over a component's life: Awake (once, when its object is first
// active), OnEnable, Start (once, before its first Update), then every frame Update and
// LateUpdate, FixedUpdate per physics step, trigger enter/exit, and finally OnDisable and
// OnDestroy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"

namespace lp {

class SceneObject;
class Transform;
class Collider;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& Owner() const { return *owner_; }
  Transform& GetTransform() const;
  const std::string& Name() const;  // the owner's name

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Finds a component on the owner; null when there is none.
  template <class T>
  T* GetComponent() const;

  // Starts a routine owned by this component. Its code up to the first wait has run when this
  // returns. The name lets StopRoutine(name) find it again. Returns 0 if it already finished.
  RoutineId StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(RoutineId id);
  void StopRoutine(std::string_view name);  // every running routine started with this name
  void StopAllRoutines();

  // hooks. The engine stops calling Update, LateUpdate and FixedUpdate on a component whose
  // class does not override them (the defaults note that they ran), so an idle component costs
  // nothing per frame.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { ticks_ &= ~kUpdateTick; }
  virtual void LateUpdate() { ticks_ &= ~kLateUpdateTick; }
  virtual void FixedUpdate() { ticks_ &= ~kFixedUpdateTick; }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class SceneObject;
  friend class SceneBuilder;
  enum : uint8_t { kUpdateTick = 1, kLateUpdateTick = 2, kFixedUpdateTick = 4 };
  SceneObject* owner_ = nullptr;
  uint8_t ticks_ = kUpdateTick | kLateUpdateTick | kFixedUpdateTick;  // hooks that do something
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
};

}  // namespace lp
