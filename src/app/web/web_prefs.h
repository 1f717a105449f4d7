// Web preferences store in the browser's localStorage, one entry per key ("lipchain/Level" holds
// "i:3", texts "s:..."). Reads come from a cache filled at start; every change is written to
// localStorage at once, so a tab closed right after a win keeps it. A write the browser refuses
// (storage full or turned off) is logged once, kept in the cache and tried again by Save().
//   WebPrefs prefs;
//   lp::Prefs::SetBackend(&prefs);
#pragma once

#include <set>
#include <string>

#include "platform/prefs.h"

class WebPrefs final : public lp::PrefsBackend {
 public:
  WebPrefs();  // loads every saved entry; malformed ones are logged and skipped

  std::optional<int32_t> GetInt(std::string_view key) const override;
  std::optional<std::string> GetString(std::string_view key) const override;
  bool HasKey(std::string_view key) const override;
  void SetInt(std::string_view key, int32_t value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  bool Save() override;  // true once no change is waiting for a refused write

  // The stored form of a value and back; exposed for the loader's checks.
  static std::string Encode(const lp::MemoryPrefs::Value& value);
  static std::optional<lp::MemoryPrefs::Value> Decode(std::string_view stored);

 private:
  void Write(std::string_view key);  // the cache's value (or its absence) to localStorage
  bool WriteNow(const std::string& key);

  lp::MemoryPrefs cache_;
  std::set<std::string, std::less<>> unsaved_;  // keys whose last write was refused
  bool reportedRefusal_ = false;
};
