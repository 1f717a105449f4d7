// The frame, the object lifecycle and scene loading.
#include "platform/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/internal/engine_internals.h"
#include "platform/log.h"
#include "platform/scene_loader.h"

namespace lp {

namespace {
Engine* g_current = nullptr;

enum Tick { kFixedTick = 0, kFrameTick = 1, kLateTick = 2 };
}  // namespace

const uint8_t Engine::kTickBits[3] = {Component::kFixedUpdateTick, Component::kUpdateTick,
                                      Component::kLateUpdateTick};

Engine::Engine(EngineConfig config)
    : config_(config), internals_(std::make_unique<Internals>()), previous_(g_current) {
  g_current = this;
}

Engine::~Engine() {
  // Tear everything down with the usual callbacks so components can release what they hold.
  DestroyRoots(true);
  internals_.reset();
  owned_.clear();
  g_current = previous_;
}

Engine& Engine::Get() {
  assert(g_current && "no engine is running");
  return *g_current;
}

Engine* Engine::Current() { return g_current; }

void Engine::SetScreenSize(int width, int height) {
  config_.screenWidth = std::max(1, width);
  config_.screenHeight = std::max(1, height);
}

// One frame, in this order:
//  1. Clamp the frame time (at most maxFrameTime) and advance game time.
//  2. Input: publish the touches, mouse and keys that arrived since the last frame.
//  3. Fixed steps: while the accumulator holds a step (capped per frame): FixedUpdate of every
//     component, move gravity bodies, report trigger enter and exit.
//  4. Start for every component that is new or newly enabled, before its first Update.
//  5. Update of every enabled component on an active object, in scene order.
//  6. Timed routines whose wait is over resume.
//  7. Tweens advance, in the order they were started (a later tween of a property wins).
//  8. LateUpdate.
//  9. End of frame: end-of-frame routines resume, deferred destructions happen, then a scene
//     load asked for during the frame.
// Rendering (world, then UI) is the caller's step 10, after Frame returns.
void Engine::Frame(float frameSeconds) {
  deltaTime_ = std::clamp(frameSeconds, 0.0f, config_.maxFrameTime);
  now_ += deltaTime_;
  ++frameCount_;
  input_.BeginFrame();
  RunFixedSteps();
  RunStarts();
  RunUpdates();
  internals_->routines.ResumeDue(now_, frameCount_);
  internals_->tweens.Advance(deltaTime_);
  RunLateUpdates();
  EndFrame();
}

void Engine::RunFixedSteps() {
  const float step = config_.fixedDeltaTime;
  fixedAccumulator_ += deltaTime_;
  int steps = 0;
  while (fixedAccumulator_ + 1e-6f >= step && steps < config_.maxFixedStepsPerFrame) {
    RunTick(kFixedTick, &Component::FixedUpdate);
    internals_->physics.Step(*this, step);
    fixedAccumulator_ -= step;
    ++steps;
  }
  if (steps == config_.maxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, step);
}

void Engine::RunStarts() {
  std::vector<Component*> queue;
  queue.swap(startQueue_);
  for (Component* c : queue) {
    c->startQueued_ = false;
    if (c->started_ || c->destroyQueued_ || !c->IsActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
}

void Engine::RunUpdates() { RunTick(kFrameTick, &Component::Update); }

void Engine::RunLateUpdates() { RunTick(kLateTick, &Component::LateUpdate); }

// Components added by a hook wait for the next pass; the component is not touched after its
// hook returns (the hook may have loaded a scene and freed it).
void Engine::RunTick(int tick, void (Component::*hook)()) {
  std::vector<Component*>& list = ticking_[tick];
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (c == nullptr) continue;
    if (c->started_ && c->enabled_ && c->owner_->activeInHierarchy_ && !c->owner_->building_) {
      (c->*hook)();
    }
  }
}

void Engine::EndFrame() {
  internals_->routines.ResumeEndOfFrame();
  FlushDestroyed();
  std::vector<std::function<void()>> work;
  work.swap(endOfFrameWork_);
  for (auto& w : work) w();
  if (scenePending_) {
    scenePending_ = false;
    const std::string name = pendingScene_;
    LoadSceneNow(name);
  }
  if (compactComponents_) {
    for (std::vector<Component*>& list : ticking_)
      list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    compactComponents_ = false;
  }
}

void Engine::RunAtEndOfFrame(std::function<void()> work) {
  endOfFrameWork_.push_back(std::move(work));
}

// ---- objects ----

SceneObject* Engine::CreateObject(std::string name, Transform* parent) {
  owned_.push_back(std::make_unique<SceneObject>(std::move(name)));
  SceneObject* object = owned_.back().get();
  object->ownedIndex_ = owned_.size() - 1;
  ++objectCount_;
  if (parent) {
    object->transform_.parent_ = parent;
    parent->children_.push_back(&object->transform_);
    object->activeInHierarchy_ = parent->Owner().activeInHierarchy_;
    object->building_ = parent->Owner().building_;
  } else {
    roots_.push_back(object);
  }
  return object;
}

void Engine::OnComponentAttached(SceneObject& owner, Component& component) {
  component.owner_ = &owner;
  // A component added to a doomed object goes with it and never starts.
  component.destroyQueued_ = owner.destroyQueued_;
  for (int tick = 0; tick < 3; ++tick)
    if (component.ticks_ & kTickBits[tick]) ticking_[tick].push_back(&component);
  owner.lookups_.clear();
  if (auto* collider = dynamic_cast<Collider*>(&component))
    internals_->physics.Register(*collider);
  else if (auto* body = dynamic_cast<Rigidbody*>(&component))
    internals_->physics.Register(*body);
  if (owner.building_ || !owner.activeInHierarchy_) return;
  WakeComponent(component);
  EnableComponent(component);
}

void Engine::WakeComponent(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  c.Awake();
}

void Engine::EnableComponent(Component& c) {
  if (!c.enabled_ || c.enableCalled_ || !c.awoken_ || c.destroyQueued_) return;
  if (!c.owner_->activeInHierarchy_ || c.owner_->building_) return;
  c.enableCalled_ = true;
  c.OnEnable();
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void Engine::DisableComponent(Component& c) {
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  if (auto* collider = dynamic_cast<Collider*>(&c)) internals_->physics.Forget(*collider);
  c.OnDisable();
}

void Engine::Activate(SceneObject& object) {
  // Copy: a hook may add components or children while we walk.
  std::vector<Component*> components;
  for (auto& c : object.components_) components.push_back(c.get());
  for (Component* c : components) {
    if (!object.activeInHierarchy_) return;  // a hook deactivated it again
    WakeComponent(*c);
    EnableComponent(*c);
  }
}

void Engine::Deactivate(SceneObject& object) {
  for (auto& c : object.components_) {
    internals_->routines.KillAllOf(*c);
    DisableComponent(*c);
  }
}

void Engine::UpdateActiveState(SceneObject& object, bool parentActive) {
  const bool active = object.activeSelf_ && parentActive;
  if (active == object.activeInHierarchy_) return;
  object.activeInHierarchy_ = active;
  if (object.building_) return;
  if (active)
    Activate(object);
  else
    Deactivate(object);
  const std::vector<Transform*> children = object.transform_.children_;
  for (Transform* child : children)
    if (child->parent_ == &object.transform_)
      UpdateActiveState(child->Owner(), object.activeInHierarchy_);
}

void Engine::Reparent(Transform& child, Transform* newParent, bool worldPositionStays) {
  if (newParent == child.parent_) return;
  if (newParent && newParent->IsChildOf(child)) {
    Debug::LogError("SetParent: '" + child.Owner().Name() +
                    "' cannot become a child of its own descendant");
    return;
  }
  internals_->physics.HierarchyChanged();
  const glm::vec3 position = child.Position();
  const glm::quat rotation = child.Rotation();
  const glm::vec3 scale = child.LossyScale();
  if (child.parent_)
    child.DetachFromParent();
  else
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &child.Owner()), roots_.end());
  child.parent_ = newParent;
  if (newParent)
    newParent->children_.push_back(&child);
  else
    roots_.push_back(&child.Owner());
  child.worldDirty_ = false;
  child.MarkWorldDirty();
  if (worldPositionStays) {
    child.SetPosition(position);
    child.SetRotation(rotation);
    if (newParent) {
      const glm::vec3 parentScale = newParent->LossyScale();
      child.SetLocalScale({parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                           parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                           parentScale.z != 0 ? scale.z / parentScale.z : scale.z});
    } else {
      child.SetLocalScale(scale);
    }
  }
  UpdateActiveState(child.Owner(), newParent ? newParent->Owner().activeInHierarchy_ : true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  Engine::Get().Reparent(*this, newParent, worldPositionStays);
}

void Engine::Destroy(SceneObject* object) {
  if (!object || object->destroyQueued_) return;
  object->VisitDepthFirst(true, [](SceneObject& o) {
    o.destroyQueued_ = true;
    for (auto& c : o.components_) c->destroyQueued_ = true;
    return true;
  });
  destroyQueue_.push_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyQueued_) return;
  component->destroyQueued_ = true;
  componentDestroyQueue_.push_back(component);
}

void Engine::DontDestroyOnLoad(SceneObject* object) {
  if (object) object->transform_.Root().Owner().persistent_ = true;
}

void Engine::FlushDestroyed() {
  // Destruction hooks may destroy more; loop until nothing is queued.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<Weak<Component>> components(componentDestroyQueue_.begin(),
                                            componentDestroyQueue_.end());
    componentDestroyQueue_.clear();
    for (auto& weak : components)
      if (Component* c = weak.Get()) DestroyComponentNow(c);
    std::vector<Weak<SceneObject>> objects(destroyQueue_.begin(), destroyQueue_.end());
    destroyQueue_.clear();
    for (auto& weak : objects)
      if (SceneObject* o = weak.Get()) DestroyNow(o);
  }
}

void Engine::DestroyComponentNow(Component* c) {
  SceneObject& owner = *c->owner_;
  internals_->routines.KillAllOf(*c);
  DisableComponent(*c);
  if (c->awoken_) c->OnDestroy();
  internals_->routines.KillAllOf(*c);  // in case OnDestroy started one
  if (auto* collider = dynamic_cast<Collider*>(c)) internals_->physics.Unregister(*collider);
  if (auto* body = dynamic_cast<Rigidbody*>(c)) internals_->physics.Unregister(*body);
  Unlist(c);
  auto& list = owner.components_;
  owner.lookups_.clear();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
             list.end());
}

// Takes a component about to be freed off the update list and the start queue.
void Engine::Unlist(Component* c) {
  for (std::vector<Component*>& list : ticking_) {
    auto at = std::find(list.begin(), list.end(), c);
    if (at != list.end()) *at = nullptr;
  }
  compactComponents_ = true;
  if (c->startQueued_) {
    startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), c), startQueue_.end());
    c->startQueued_ = false;
  }
}

void Engine::DestroyNow(SceneObject* object) {
  std::vector<SceneObject*> subtree;
  object->VisitDepthFirst(true, [&](SceneObject& o) {
    subtree.push_back(&o);
    return true;
  });
  // Contacts end first, while every component of the subtree can still hear its exit.
  for (SceneObject* o : subtree)
    for (auto& c : o->components_)
      if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && c->enableCalled_)
        internals_->physics.Forget(*collider);
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) {
      internals_->routines.KillAllOf(*c);
      DisableComponent(*c);
    }
  }
  for (SceneObject* o : subtree)
    for (auto& c : o->components_)
      if (c->awoken_) c->OnDestroy();
  // Unlink everything that points at these components and objects, then free them.
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) {
      internals_->routines.KillAllOf(*c);
      if (auto* collider = dynamic_cast<Collider*>(c.get()))
        internals_->physics.Unregister(*collider);
      if (auto* body = dynamic_cast<Rigidbody*>(c.get())) internals_->physics.Unregister(*body);
    }
  }
  for (SceneObject* o : subtree)
    for (auto& c : o->components_) Unlist(c.get());
  if (object->transform_.parent_)
    object->transform_.DetachFromParent();
  else
    roots_.erase(std::remove(roots_.begin(), roots_.end(), object), roots_.end());
  for (SceneObject* o : subtree) o->transform_.children_.clear();
  // The last object takes each freed one's place: a destruction costs its subtree, not the scene.
  for (SceneObject* o : subtree) {
    const size_t at = o->ownedIndex_;
    std::swap(owned_[at], owned_.back());
    owned_[at]->ownedIndex_ = at;
    owned_.pop_back();
  }
  objectCount_ -= subtree.size();
}

SceneObject* Engine::Find(std::string_view name) const {
  for (SceneObject* root : roots_) {
    SceneObject* found = nullptr;
    root->VisitDepthFirst(false, [&](SceneObject& o) {
      if (o.Name() == name) found = &o;
      return found == nullptr;
    });
    if (found) return found;
  }
  return nullptr;
}

// ---- scenes ----

void Engine::LoadScene(std::string name) {
  pendingScene_ = std::move(name);
  scenePending_ = true;
}

void Engine::UnloadSceneObjects() { DestroyRoots(false); }

void Engine::DestroyRoots(bool persistentToo) {
  // Objects made by destroy handlers belong to what is being torn down as well; a few passes
  // catch them, and a handler that makes new objects on every pass is cut off after the last.
  constexpr int kPasses = 4;
  for (int pass = 0; pass < kPasses; ++pass) {
    bool destroyed = false;
    for (SceneObject* root : std::vector<SceneObject*>(roots_)) {
      if (root->persistent_ && !persistentToo) continue;
      Destroy(root);
      destroyed = true;
    }
    FlushDestroyed();
    if (!destroyed) return;
  }
  for (SceneObject* root : roots_) {
    if (!root->persistent_ || persistentToo) {
      Debug::LogWarning("scene unload: '" + root->Name() +
                        "' was made while the old scene was destroyed and outlives it");
    }
  }
}

bool Engine::LoadSceneNow(std::string_view name) {
  // Read the new scene before dropping the old one, so a broken file leaves the game running.
  std::shared_ptr<const nlohmann::json> scene = ReadSceneFile(name);
  if (!scene) return false;
  UnloadSceneObjects();
  activeScene_ = std::string(name);
  return BuildSceneFrom(*scene, name);
}

}  // namespace lp
