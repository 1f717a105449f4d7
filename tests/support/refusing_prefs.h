// A store that keeps every change in memory but refuses to save, as a locked, read-only or full
// disk does: for the paths that must change nothing when a save fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs.h"

namespace lp::test {

class RefusingPrefs final : public lp::PrefsBackend {
 public:
  RefusingPrefs() : mem(own_) {}
  explicit RefusingPrefs(lp::MemoryPrefs& store) : mem(store) {}

  std::optional<int32_t> GetInt(std::string_view key) const override { return mem.GetInt(key); }
  std::optional<std::string> GetString(std::string_view key) const override {
    return mem.GetString(key);
  }
  bool HasKey(std::string_view key) const override { return mem.HasKey(key); }
  void SetInt(std::string_view key, int32_t value) override { mem.SetInt(key, value); }
  void SetString(std::string_view key, std::string_view value) override {
    mem.SetString(key, value);
  }
  void DeleteKey(std::string_view key) override { mem.DeleteKey(key); }
  void DeleteAll() override { mem.DeleteAll(); }
  bool Save() override { return false; }

 private:
  lp::MemoryPrefs own_;  // before `mem`, which may name it

 public:
  lp::MemoryPrefs& mem;  // what the store holds: its own, or the one it was given
};

}  // namespace lp::test
