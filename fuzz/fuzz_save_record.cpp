// The stored save record and the "game_data" configuration table: the input is both, read by
// the parsers and by a load of the player's data from a store holding it.
#include "data/DataCenter.h"
#include "data/DataManager.h"
#include "data/TransformDictionary.h"
#include "fuzz_support.h"
#include "platform/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchAssets();
  const std::string_view text = fuzz::AsText(data, size);
  std::string error;
  if (auto record = TransformDictionary::FromJson(text, error)) {
    // What reads must write back to a record that reads the same.
    auto again = TransformDictionary::FromJson(record->ToJson(), error);
    if (!again || again->keys != record->keys || again->values != record->values) __builtin_trap();
  }
  GameData table;
  FromJson(text, table, error);
  table.Init();

  lp::MemoryPrefs prefs;
  lp::Prefs::SetBackend(&prefs);
  prefs.SetString("data_center", text);
  fuzz::WriteAsset("game_data.json", data, size);
  DataCenter dc;
  dc.AddMoney(7);
  dc.Load();
  dc.AddMoney(1);
  dc.Save();
  lp::Prefs::SetBackend(nullptr);
  return 0;
}
