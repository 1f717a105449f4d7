// Cost of saving the player's record after a payment: one ~40-byte text, then Save(), which for
// SQLite means a synced transaction. The memory store is the floor to compare against.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/backends/sqlite_prefs.h"
#include "data/TransformDictionary.h"
#include "platform/prefs.h"

namespace {

// Two records of the save's real size, alternated so every Save writes a changed row.
const std::string kRecords[2] = {R"({"keys":["Money"],"values":[1234567]})",
                                 R"({"keys":["Money"],"values":[1234568]})"};

void SetAndSave(lp::PrefsBackend& prefs, benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    prefs.SetString("data_center", kRecords[i++ & 1u]);
    if (!prefs.Save()) {
      state.SkipWithError("Save failed");
      break;
    }
  }
}

void BM_SqlitePrefsSaveRecord(benchmark::State& state) {
  char pattern[] = "/tmp/lipchain_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string dir = pattern;
  {
    auto prefs = lp::SqlitePrefs::Open(dir + "/prefs.db");
    if (prefs == nullptr) {
      state.SkipWithError("cannot open the store");
    } else {
      SetAndSave(*prefs, state);
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqlitePrefsSaveRecord)
    ->Unit(benchmark::kMicrosecond);

void BM_MemoryPrefsSaveRecord(benchmark::State& state) {
  lp::MemoryPrefs prefs;
  SetAndSave(prefs, state);
}
BENCHMARK(BM_MemoryPrefsSaveRecord)
    ->Unit(benchmark::kMicrosecond);

// Loading a stored record of n keys, as every scene start does: the JSON text parsed, the keys
// checked for repeats, the dictionary built. The work per key is the same at every size, but
// past some thousands of keys the record no longer fits the processor's caches and each key
// costs more: the counter gives the time per key at each size. No complexity is fitted, since
// any curve the harness picks (it printed N log N and N squared in two runs) only describes the
// caches.
void BM_LoadRecordOfManyKeys(benchmark::State& state) {
  TransformDictionary record;
  for (int64_t i = 0; i < state.range(0); ++i) {
    record.keys.push_back("item" + std::to_string(i));
    record.values.push_back(static_cast<int32_t>(i));
  }
  const std::string text = record.ToJson();
  for (auto _ : state) {
    std::string error;
    auto parsed = TransformDictionary::FromJson(text, error);
    if (!parsed) {
      state.SkipWithError(("the record does not load: " + error).c_str());
      break;
    }
    ItemDictionary items = parsed->ToDictionary();
    benchmark::DoNotOptimize(items.Size());
  }
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadRecordOfManyKeys)->RangeMultiplier(4)->Range(1 << 10, 1 << 18);

}  // namespace
