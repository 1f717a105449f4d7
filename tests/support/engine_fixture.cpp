// The engine test fixture: setup and teardown order matters (log before engine, engine first out).
#include "support/engine_fixture.h"

#include "app/options.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/physics.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "support/scratch_dir.h"

namespace lp::test {

namespace fs = std::filesystem;

// The store and the asset root are set before the engine is made, so it never runs on another
// test's settings. The fixed seed gives every test the same random numbers.
EngineFixture::EngineFixture() {
  Debug::SetStderrEnabled(false);
  Prefs::SetBackend(&prefs_);
  previousRoot_ = Resources::AssetRoot();
  Resources::SetAssetRoot(std::string(LIPCHAIN_TEST_DATA_DIR) + "/assets");
  ClearTemplateCache();  // templates of another test may share names
  Random::InitState(1);
  engine_ = std::make_unique<Engine>();
}

EngineFixture::~EngineFixture() {
  // The engine goes first, while the store and the assets its objects may still use are in place.
  engine_.reset();
  ClearTemplateCache();
  Resources::SetAssetRoot(previousRoot_);
  Prefs::SetBackend(nullptr);
  Debug::SetStderrEnabled(true);
}

// Takes the size from the application's default options, so tests lay out the screen as a plain
// start does.
EngineConfig HeadlessWindow() {
  const lipchain::Options defaults;
  EngineConfig config;
  config.screenWidth = defaults.width;
  config.screenHeight = defaults.height;
  return config;
}

void EngineFixture::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine_->Frame(dt);
}

// Resetting first ends the old engine before the new one is built; assignment alone would have
// both alive for a moment. The stored prefs stay, as after a real restart.
void EngineFixture::RestartEngine(EngineConfig config) {
  engine_.reset();
  engine_ = std::make_unique<Engine>(config);
}

// Makes the folder on the first call and reuses it later, so files written earlier remain.
const std::string& EngineFixture::UseScratchAssets() {
  if (!scratch_) {
    scratch_ = std::make_unique<ScratchDir>("assets");
    ClearTemplateCache();
  }
  EXPECT_TRUE(scratch_->Made()) << "could not make a scratch folder";
  Resources::SetAssetRoot(scratch_->Path());
  return scratch_->Path();
}

// The first call moves the asset root to the scratch folder, so the ordinary test assets are no
// longer found there.
void EngineFixture::WriteAsset(const std::string& relativePath, const std::string& text) {
  const fs::path path = fs::path(UseScratchAssets()) / relativePath;
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the text is written out before
  // anything reads it.
  std::ofstream(path, std::ios::binary) << text;
  ClearTemplateCache();  // a rewritten template must be read again
}

// Recorders share the fixture's one event list, which keeps the order of events across objects.
Recorder* EngineFixture::AddRecorder(SceneObject* object, const std::string& label) {
  return object->AddComponent<Recorder>(&events, label);
}

std::vector<std::string> EngineFixture::Take() {
  std::vector<std::string> taken;
  // The swap empties the list, so the next Take returns only later events.
  taken.swap(events);
  return taken;
}

size_t EngineFixture::CountOf(const std::string& event) const {
  return static_cast<size_t>(std::count(events.begin(), events.end(), event));
}

void Recorder::OnTriggerEnter(Collider& other) {
  // Noted before the hook runs, so whatever the hook causes is listed after it.
  Note("Enter:" + other.Name());
  if (onTriggerEnter) onTriggerEnter(other);
}

void Recorder::OnTriggerExit(Collider& other) {
  Note("Exit:" + other.Name());
  if (onTriggerExit) onTriggerExit(other);
}

}  // namespace lp::test
