// Shared fixture for tests that need a running engine: a fresh lp::Engine per test, the log
// captured (and kept off stderr), in-memory preferences, assets read from tests/data/assets or
// from a scratch folder, and Step() to run frames with a fixed frame time.
//   class MyTest : public lp::test::EngineFixture {};
//   TEST_F(MyTest, Runs) { AddRecorder(engine().CreateObject("O"), "A"); Step(); Take(); ... }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene_object.h"

namespace lp::test {

class Recorder;
class ScratchDir;

inline constexpr float kFrame = 1.0f / 60.0f;

// The engine as `lipchain --headless` makes it: the window size of the command line's defaults.
//   RestartEngine(HeadlessWindow());
EngineConfig HeadlessWindow();

class EngineFixture : public testing::Test {
 protected:
  EngineFixture();
  ~EngineFixture() override;

  Engine& engine() { return *engine_; }
  LogCapture& log() { return log_; }
  MemoryPrefs& prefs() { return prefs_; }

  // Runs `frames` frames of `dt` seconds each.
  void Step(int frames = 1, float dt = kFrame);
  // Replaces the engine with a fresh one (the old scene is torn down first).
  void RestartEngine(EngineConfig config = {});

  // Points the asset root at an empty scratch folder (removed after the test) and returns it;
  // WriteAsset then puts files in it, e.g. WriteAsset("scenes/A.json", "{...}").
  const std::string& UseScratchAssets();
  void WriteAsset(const std::string& relativePath, const std::string& text);

  // Hooks noted by Recorder components made with AddRecorder; Take() returns and clears them.
  // The list outlives the engine, so teardown hooks are noted safely.
  Recorder* AddRecorder(SceneObject* object, const std::string& label);
  std::vector<std::string> Take();
  size_t CountOf(const std::string& event) const;
  std::vector<std::string> events;

 private:
  LogCapture log_;  // first in, last out: the engine's teardown is captured too
  MemoryPrefs prefs_;
  std::string previousRoot_;
  std::unique_ptr<ScratchDir> scratch_;  // made by the first UseScratchAssets
  std::unique_ptr<Engine> engine_;
};

// A component that writes each hook it receives as "<label>.<Hook>" into a shared list (trigger
// hooks as "<label>.Enter:<other object>" and "<label>.Exit:<other object>"), and
// calls an optional action from the frame hooks (set the actions after AddComponent: Awake and
// OnEnable have already run by then for an active object).
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>* events, std::string label)
      : events_(events), label_(std::move(label)) {}

  std::function<void()> onStart, onUpdate, onLateUpdate, onDisable, onDestroy;
  std::function<void(Collider&)> onTriggerEnter, onTriggerExit;
  int updates = 0;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Run("Start", onStart); }
  void Update() override {
    ++updates;
    Run("Update", onUpdate);
  }
  void LateUpdate() override { Run("LateUpdate", onLateUpdate); }
  void OnDisable() override { Run("OnDisable", onDisable); }
  void OnDestroy() override { Run("OnDestroy", onDestroy); }
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void Note(const std::string& hook) {
    if (events_) events_->push_back(label_ + "." + hook);
  }
  void Run(const std::string& hook, const std::function<void()>& action) {
    Note(hook);
    if (action) action();
  }
  std::vector<std::string>* events_;
  std::string label_;
};

}  // namespace lp::test
