// Scene and template files: the input is loaded as a scene file and instantiated as a template
// (which may include itself by the name "fuzz/Input").
#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchAssets();
  fuzz::WriteAsset("scenes/FuzzInput.json", data, size);
  fuzz::WriteAsset("fuzz/Input.json", data, size);
  lp::ClearTemplateCache();
  lp::Engine engine;
  engine.LoadSceneNow("FuzzInput");
  lp::Instantiate("fuzz/Input");
  engine.Frame(1.0f / 60.0f);
  return 0;
}
