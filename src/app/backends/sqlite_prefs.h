// Desktop preferences store in an SQLite file. Reads come from a cache loaded at open; Sets only
// touch the cache and mark the key dirty; Save() writes every dirty key in one durable transaction.
// One copy of the game writes a store at a time: it holds "<path>.lock" while the store is open.
// A store that cannot be written (another copy holds the lock, the folder is read-only, the disk
// is full) is opened read-only, so the stored progress is still played, newest saves included;
// each Save() then tries to become writable again. It only does so while the store still holds
// exactly what this copy read: once another copy has saved since, this copy stays read-only for
// the rest of its life, so it never writes progress over the other copy's.
// A Save() that finds the store busy with another program does not wait for it: it fails at
// once, is logged, and the changes stay pending for the next save point or for RetryBusySave(),
// which the frame loop calls a moment later (app/save_retry.h).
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
  // True while the last Save() met another program's lock and its changes still wait.
  bool BusySaveWaiting() const { return busyWaiting_ && PendingCount() > 0; }
  // Tries a save that met another program's lock again, without waiting for the lock and
  // without logging a second failure; true once the changes are on disk (one line says so).
  bool RetryBusySave();
  // Save() for the last time, as the game ends: a store busy with another program is given a few
  // seconds; if the changes still cannot be written the log says plainly that they are lost.
  bool SaveAtExit();
  // Number of keys changed or deleted since the last successful Save().
  size_t PendingCount() const { return dirty_.size() + (clearAll_ ? 1 : 0); }
  // Why the store is read-only ("another copy of the game is using it"), or empty.
  const std::string& ReadOnlyReason() const { return readOnlyReason_; }
  bool IsReadOnly() const { return !readOnlyReason_.empty(); }

  // How long opening the store waits for another program's lock on the file (a Save() does not
  // wait: the game's frame would stall).
  static constexpr int kBusyTimeoutMs = 250;
  // How long the last save waits, in all, as the game ends.
  static constexpr int kExitPatienceMs = 3000;

 private:
  SqlitePrefs(sqlite3* db, std::string path);
  // Opens the file for writing, holding the lock; null with the reason in `why` otherwise.
  static sqlite3* OpenWritable(const std::string& path, int& lockFd, std::string& why, bool& fatal);
  // Opens the store for reading only; where the store's write-ahead log cannot be read in place
  // (a read-only folder) a private copy of the file and its log is opened instead, under a new
  // folder named in `privateCopy`.
  static sqlite3* OpenReadOnly(const std::string& path, std::string& why, std::string& privateCopy);
  static bool ReadTable(sqlite3* db, const std::string& path, lp::MemoryPrefs& into);
  // Closes the connection and removes the private copy, if any.
  void CloseStore();
  // A read-only store tries to take the lock and the file for writing; true once it has. False
  // for good once the store no longer holds what this copy read.
  bool TryBecomeWritable();
  void FinalizeStatements();
  bool Prepare();
  bool LoadCache();
  bool WriteDirty();
  // Save() without its log line: false with the reason in `why`.
  bool WriteChanges(std::string& why);
  bool Exec(sqlite3_stmt* statement);
  void LogFailure(const std::string& what) const;

  sqlite3* db_ = nullptr;  // null while read-only: the store was read at open
  std::string path_;
  lp::MemoryPrefs cache_;          // every key as it stands, saved or not
  lp::MemoryPrefs asRead_;         // while read-only: the store as this copy read it
  bool othersSavedSince_ = false;  // the store changed under a read-only copy: it stays so
  std::string privateCopy_;        // the folder of the private copy read from, or empty
  std::set<std::string, std::less<>> dirty_;
  bool clearAll_ = false;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  int lastRc_ = 0;              // SQLite's result of the last statement that failed
  bool busyWaiting_ = false;    // the last Save() met another program's lock
  int lockFd_ = -1;             // "<path>.lock", held with flock while writable
  std::string readOnlyReason_;  // empty while writable
};

}  // namespace lp
