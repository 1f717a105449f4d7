// Web preferences store in the browser's localStorage, one entry per key ("lipchain/Level" holds
// "i:3", texts "s:..."). Reads come from a cache filled at start. Changes wait for Save(), or for
// the end of the frame (Flush), so a tab closed right after a win keeps them. Changes to several
// keys are saved as one: they are first written together into one journal entry, which is the
// commit, then to their own entries, then the journal is removed; a page that dies in between
// finds the journal on its next start and finishes the save. A write the browser refuses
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
  void Flush();          // Save() when anything changed since the last one

  // The stored form of a value and back; exposed for the loader's checks.
  static std::string Encode(const lp::MemoryPrefs::Value& value);
  static std::optional<lp::MemoryPrefs::Value> Decode(std::string_view stored);

 private:
  void Changed(std::string_view key);
  // The cache's values (or their absence) of the waiting keys to localStorage, as one save.
  bool Commit();
  void FinishJournal(const char* text);  // a save a page left unfinished, completed

  lp::MemoryPrefs cache_;
  std::set<std::string, std::less<>> unsaved_;  // keys changed since their last write
  bool changedSinceSave_ = false;
  bool journalLeft_ = false;  // a journal is still in storage: the next save rewrites it
  bool reportedRefusal_ = false;
};
