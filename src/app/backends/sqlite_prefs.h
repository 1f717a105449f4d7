// Desktop preferences store in an SQLite file. Reads come from a cache loaded at open; Sets only
// touch the cache and mark the key dirty; Save() writes every dirty key in one durable transaction.
// One copy of the game writes a store at a time: it holds "<path>.lock" while the store is open.
// A store that cannot be written (another copy holds the lock, the folder is read-only, the disk
// is full) is opened read-only, so the stored progress is still played; each Save() then tries
// to become writable again and fails until it can.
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
  // Opens or creates the store at path (and its folders); read-only (with one error line saying
  // why and that progress will not be saved) when it cannot be written; null and one error line
  // when it cannot be read either.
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
  // Save() for the last time, as the game ends: a store busy with another program is given a few
  // seconds; if the changes still cannot be written the log says plainly that they are lost.
  bool SaveAtExit();
  // Number of keys changed or deleted since the last successful Save().
  size_t PendingCount() const { return dirty_.size() + (clearAll_ ? 1 : 0); }
  // Why the store is read-only ("another copy of the game is using it"), or empty.
  const std::string& ReadOnlyReason() const { return readOnlyReason_; }
  bool IsReadOnly() const { return !readOnlyReason_.empty(); }

  // How long one Save() waits for another program's lock on the file.
  static constexpr int kBusyTimeoutMs = 250;
  // How long the last save waits, in all, as the game ends.
  static constexpr int kExitPatienceMs = 3000;

 private:
  SqlitePrefs(sqlite3* db, std::string path);
  // Opens the file for writing, holding the lock; null with the reason in `why` otherwise.
  static sqlite3* OpenWritable(const std::string& path, int& lockFd, std::string& why,
                               bool& fatal);
  static sqlite3* OpenReadOnly(const std::string& path, std::string& why);
  // A read-only store tries to take the lock and the file for writing; true once it has.
  bool TryBecomeWritable();
  void FinalizeStatements();
  bool Prepare();
  bool LoadCache();
  bool WriteDirty();
  // Save() without its log line: false with the reason in `why`.
  bool WriteChanges(std::string& why);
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
  int lastRc_ = 0;               // SQLite's result of the last statement that failed
  int lockFd_ = -1;             // "<path>.lock", held with flock while writable
  std::string readOnlyReason_;  // empty while writable
};

}  // namespace lp
