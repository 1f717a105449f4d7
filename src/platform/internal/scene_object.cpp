// Scene objects and the component side of the lifecycle.
#include "platform/scene_object.h"

#include "platform/engine.h"
#include "platform/internal/engine_internals.h"
#include "platform/log.h"

namespace lp {

// Scene objects own their components, and the component calls here mostly forward elsewhere: name
// and transform come from the owning object, active and enabled changes go to the Engine, and
// routine calls go to its routine store. State flags are written before the Engine is told, so its
// handling sees the new values.
SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root object has no parent to ask, so it is treated as if its parent were active.
  Transform* parent = transform_.Parent();
  Engine::Get().UpdateActiveState(*this, parent ? parent->Owner().ActiveInHierarchy() : true);
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  // Taken before the move, which leaves the pointer empty; the component is already in the list
  // when the engine hears of it.
  Component& c = *component;
  components_.push_back(std::move(component));
  Engine::Get().OnComponentAttached(*this, c);
}

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

const std::string& Component::Name() const { return owner_->Name(); }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && owner_->ActiveInHierarchy() && !owner_->building_;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Engine& engine = Engine::Get();
  if (enabled)
    engine.EnableComponent(*this);
  else
    engine.DisableComponent(*this);
}

RoutineId Component::StartRoutine(Routine routine, std::string name) {
  // Release hands over the coroutine handle, so each path below must either destroy it or pass it
  // on. An id of 0 means nothing is running.
  Routine::Handle handle = routine.Release();
  if (!handle) return 0;
  if (handle.done()) {  // it never waited: all of its work is already done
    handle.destroy();
    return 0;
  }
  if (!owner_->ActiveInHierarchy() || destroyQueued_) {
    Debug::LogWarning("routine '" + name + "' not started: '" + owner_->Name() +
                      "' is inactive or being destroyed");
    handle.destroy();
    return 0;
  }
  return Engine::Get().Internal().routines.Add(handle, *this, std::move(name));
}

void Component::StopRoutine(RoutineId id) { Engine::Get().Internal().routines.Kill(id); }

void Component::StopRoutine(std::string_view name) {
  Engine::Get().Internal().routines.KillNamed(*this, name);
}

void Component::StopAllRoutines() { Engine::Get().Internal().routines.KillAllOf(*this); }

}  // namespace lp
