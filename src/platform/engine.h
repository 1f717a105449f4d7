// The engine: owns the scene, runs the frame, loads scenes. One engine is current at a time
// (entry points and tests create it); game code reaches it through Engine::Get() and the small
// facades (Time, Input, Tweens, Prefs, ...).
//
//   Engine engine;
//   engine.LoadSceneNow("PlayScene");
//   while (running) engine.Frame(secondsSinceLastFrame);
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"
#include "platform/scene_object.h"

namespace lp {

struct EngineConfig {
  float fixedDeltaTime = 0.02f;   // physics step
  int maxFixedStepsPerFrame = 5;  // catch-up cap after a slow frame
  float maxFrameTime = 0.1f;      // a longer frame is clamped to this
  int screenWidth = 1080;
  int screenHeight = 1920;
  int dragWidth = 0;  // pixels a drag across the game is measured against; 0: screenWidth
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();  // the current engine; there must be one
  static Engine* Current();

  // Runs one frame of `frameSeconds` (clamped to maxFrameTime).
  void Frame(float frameSeconds);

  // objects
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
  void Destroy(SceneObject* object);  // at the end of the frame, with its subtree
  void Destroy(Component* component);
  void DontDestroyOnLoad(SceneObject* object);  // its root survives scene loads
  const std::vector<SceneObject*>& Roots() const { return roots_; }
  // The first active object with this name, depth-first over the roots; null when none.
  SceneObject* Find(std::string_view name) const;
  template <class T>
  T* FindObjectOfType() const {
    for (SceneObject* root : roots_)
      if (T* found = root->GetComponentInChildren<T>()) return found;
    return nullptr;
  }

  // scenes
  void LoadScene(std::string name);          // replaces the scene at the end of this frame
  bool LoadSceneNow(std::string_view name);  // between frames only; false if it failed
  const std::string& ActiveSceneName() const { return activeScene_; }

  // state
  InputState& Input() { return input_; }
  const EngineConfig& Config() const { return config_; }
  void SetScreenSize(int width, int height);
  void SetDragWidth(int width) { config_.dragWidth = width > 0 ? width : 0; }
  float DeltaTime() const { return deltaTime_; }
  double Now() const { return now_; }
  uint64_t FrameCount() const { return frameCount_; }
  size_t ObjectCount() const { return objectCount_; }

  // Work queued to run at the end of the frame, after deferred destruction.
  void RunAtEndOfFrame(std::function<void()> work);

  struct Internals;
  Internals& Internal() { return *internals_; }

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend class SceneBuilder;

  void RunFixedSteps();
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void RunTick(int tick, void (Component::*hook)());
  void EndFrame();
  void FlushDestroyed();
  void DestroyNow(SceneObject* object);
  void DestroyComponentNow(Component* component);
  void Unlist(Component* component);
  void UnloadSceneObjects();
  void DestroyRoots(bool persistentToo);  // the one teardown: scene unload and shut-down

  // lifecycle plumbing used by SceneObject and Component
  void OnComponentAttached(SceneObject& owner, Component& component);
  void Activate(SceneObject& object);
  void Deactivate(SceneObject& object);
  void EnableComponent(Component& component);
  void DisableComponent(Component& component);
  void UpdateActiveState(SceneObject& object, bool parentActive);
  void WakeComponent(Component& component);
  void Reparent(Transform& child, Transform* newParent, bool worldPositionStays);

  EngineConfig config_;
  std::unique_ptr<Internals> internals_;
  InputState input_;
  std::vector<SceneObject*> roots_;
  std::vector<std::unique_ptr<SceneObject>> owned_;  // every object (in no useful order)
  // Per tick hook (fixed, frame, late): the components whose class overrides it, in update
  // order (creation order).
  std::vector<Component*> ticking_[3];
  static const uint8_t kTickBits[3];
  std::vector<Component*> startQueue_;
  std::vector<SceneObject*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<std::function<void()>> endOfFrameWork_;
  std::string activeScene_;
  std::string pendingScene_;
  bool scenePending_ = false;
  float deltaTime_ = 0;
  double now_ = 0;
  float fixedAccumulator_ = 0;
  uint64_t frameCount_ = 0;
  size_t objectCount_ = 0;
  bool compactComponents_ = false;
  Engine* previous_ = nullptr;
};

// Shorthands for the current engine.
inline void Destroy(SceneObject* object) { Engine::Get().Destroy(object); }
inline void Destroy(Component* component) { Engine::Get().Destroy(component); }
inline SceneObject* FindObject(std::string_view name) { return Engine::Get().Find(name); }

}  // namespace lp
