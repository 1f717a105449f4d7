// Desktop preferences store in an SQLite file. Reads come from a cache loaded at open; Sets only
// touch the cache and mark the key dirty; Save() writes every dirty key in one durable transaction.
//   auto prefs = SqlitePrefs::Open(DefaultDataDir() + "/prefs.db");
//   if (prefs) lp::Prefs::SetBackend(prefs.get());
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lp {

class SqlitePrefs final : public lp::PrefsBackend {
 public:
  // Opens or creates the store at path (and its folders); null and one error line on failure.
  static std::unique_ptr<SqlitePrefs> Open(const std::string& path);
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  // The cached integer under key; nothing when missing or holding a text.
  std::optional<int32_t> GetInt(std::string_view key) const override;
  // The cached text under key; nothing when missing or holding an integer.
  std::optional<std::string> GetString(std::string_view key) const override;
  // True when the cache holds the key, saved or not.
  bool HasKey(std::string_view key) const override;
  // Changes the cache and marks the key for the next Save().
  void SetInt(std::string_view key, int32_t value) override;
  // Changes the cache and marks the key for the next Save().
  void SetString(std::string_view key, std::string_view value) override;
  // Drops the key from the cache; the next Save() deletes its row.
  void DeleteKey(std::string_view key) override;
  // Empties the cache; the next Save() clears the table.
  void DeleteAll() override;
  // Writes pending changes in one transaction, synced to disk; false and one log line on failure,
  // in which case the changes stay pending for the next Save().
  bool Save() override;
  // Number of keys changed or deleted since the last successful Save().
  size_t PendingCount() const { return dirty_.size() + (clearAll_ ? 1 : 0); }

 private:
  SqlitePrefs(sqlite3* db, std::string path);
  bool Prepare();
  bool LoadCache();
  bool WriteDirty();
  bool Exec(sqlite3_stmt* statement);
  void LogFailure(const std::string& what) const;

  sqlite3* db_ = nullptr;
  std::string path_;
  lp::MemoryPrefs cache_;  // every key as it stands, saved or not
  std::set<std::string, std::less<>> dirty_;
  bool clearAll_ = false;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
};

}  // namespace lp
