// Track files, through the game's own track loader: paths collected, lengths summed, road
// meshes built, one frame run.
#include "fuzz_support.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"
#include "runner/GameSceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchAssets();
  fuzz::WriteAsset("level/fuzz.json", data, size);
  lp::ClearTemplateCache();
  lp::Engine engine;
  lp::SceneObject* plane = engine.CreateObject("Plane");
  auto* loader = engine.CreateObject("Loader")->AddComponent<GameSceneManager>();
  loader->plane = plane;
  loader->InitSceneModel("level/fuzz");
  engine.Frame(1.0f / 60.0f);
  return 0;
}
