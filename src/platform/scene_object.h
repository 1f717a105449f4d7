// Scene object: a named, tagged node of the scene graph with a transform and components.
// Create objects through the engine (Engine::CreateObject or a template); they are destroyed at
// the end of the frame by lp::Destroy.
//   SceneObject* heart = Engine::Get().CreateObject("Heart");
//   auto* sign = heart->AddComponent<Sign>();
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/transform.h"

namespace lp {

class SceneObject final : public Object {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) {
    tag_ = std::move(tag);
    ++tagVersion_;
  }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Activates or deactivates the object and its subtree; deactivation stops their routines.
  void SetActive(bool active);
  bool IsDestroyQueued() const { return destroyQueued_; }

  // Adds a component; it wakes at once when the object is active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    raw->ticks_ = Component::TicksOf<T>();
    Attach(std::move(component));
    return raw;
  }
  // The first component of type T (or derived from it), or null. Answers are kept until the
  // object's component list changes, so asking every frame costs no casts.
  template <class T>
  T* GetComponent() const {
    const std::type_info* type = &typeid(T);
    for (const Lookup& lookup : lookups_)
      if (lookup.type == type) return static_cast<T*>(lookup.found);
    T* found = nullptr;
    for (const auto& c : components_) {
      if ((found = dynamic_cast<T*>(c.get())) != nullptr) break;
    }
    lookups_.push_back({type, found});
    return found;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    return found;
  }
  // Depth-first over this object and its descendants; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    T* found = nullptr;
    VisitDepthFirst(includeInactive, [&](SceneObject& o) {
      if (!found) found = o.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> found;
    VisitDepthFirst(includeInactive, [&](SceneObject& o) {
      for (T* t : o.GetComponents<T>()) found.push_back(t);
      return true;
    });
    return found;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Calls visit(object) depth-first (this object first); visit returns false to stop.
  template <class F>
  bool VisitDepthFirst(bool includeInactive, F&& visit) {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!visit(*this)) return false;
    for (Transform* child : transform_.Children())
      if (!child->Owner().VisitDepthFirst(includeInactive, visit)) return false;
    return true;
  }

 private:
  friend class Engine;
  friend class SceneBuilder;
  friend class Component;
  friend class PhysicsWorld;
  void Attach(std::unique_ptr<Component> component);

  std::string name_;
  std::string tag_;
  uint32_t tagVersion_ = 0;  // grows with every SetTag, so a reader can tell its answer is stale
  size_t ownedIndex_ = 0;    // where the engine keeps it
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  struct Lookup {
    const std::type_info* type;
    void* found;  // a T*, or null
  };
  mutable std::vector<Lookup> lookups_;  // GetComponent answers; cleared when components_ changes
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyQueued_ = false;
  bool persistent_ = false;  // survives scene loads (only meaningful on roots)
  bool building_ = false;    // being built from data: components wake when building ends
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

}  // namespace lp
