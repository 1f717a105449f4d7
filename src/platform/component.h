// Component: a behaviour attached to a scene object. Override the hooks you need; the engine
// calls them in this order over a component's life: Awake (once, when its object is first
// active), OnEnable, Start (once, before its first Update), then every frame Update and
// LateUpdate, FixedUpdate per physics step, trigger enter/exit, and finally OnDisable and
// OnDestroy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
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
  bool HasStarted() const { return started_; }  // its Start has run

  // Finds a component on the owner; null when there is none.
  template <class T>
  T* GetComponent() const;

  // Starts a routine owned by this component. Its code up to the first wait has run when this
  // returns. The name lets StopRoutine(name) find it again. Returns 0 if it already finished.
  RoutineId StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(RoutineId id);
  void StopRoutine(std::string_view name);  // every running routine started with this name
  void StopAllRoutines();

  // hooks. The engine calls Update, LateUpdate and FixedUpdate only on components whose class
  // overrides them (known when the component is added), so an idle component costs nothing per
  // frame, whether it is active or not.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class SceneObject;
  friend class SceneBuilder;
  enum : uint8_t { kUpdateTick = 1, kLateUpdateTick = 2, kFixedUpdateTick = 4 };
  // The per-frame hooks T overrides (itself or through a base between it and Component): naming
  // an inherited hook gives a pointer to a member of the class that declared it.
  template <class T>
  static constexpr uint8_t TicksOf() {
    using Hook = void (Component::*)();
    return static_cast<uint8_t>(
        (std::is_same_v<decltype(&T::Update), Hook> ? 0 : kUpdateTick) |
        (std::is_same_v<decltype(&T::LateUpdate), Hook> ? 0 : kLateUpdateTick) |
        (std::is_same_v<decltype(&T::FixedUpdate), Hook> ? 0 : kFixedUpdateTick));
  }
  SceneObject* owner_ = nullptr;
  uint8_t ticks_ = 0;  // the per-frame hooks its class overrides
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyQueued_ = false;
};

}  // namespace lp
