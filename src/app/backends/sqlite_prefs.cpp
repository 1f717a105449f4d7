// SQLite preferences store. Every statement is prepared once at open and bound per use; no SQL
// is ever built from keys or values.
#include "app/backends/sqlite_prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include "platform/log.h"

namespace lp {

namespace {

constexpr int kKindInt = 0;
constexpr int kKindText = 1;

// WAL keeps readers off the writer's back; synchronous=FULL makes each commit reach the disk
// before it returns, which is what Save() promises.
constexpr const char* kSetup =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " int_value INTEGER,"
    " text_value TEXT);";

std::string ErrorText(sqlite3* db) {
  return db != nullptr ? std::string(sqlite3_errmsg(db)) : std::string("out of memory");
}

void Finalize(sqlite3_stmt*& statement) {
  sqlite3_finalize(statement);
  statement = nullptr;
}

// Results that mean "this file cannot be written here and now", as opposed to "this file is not
// a store": the stored progress may still be read.
bool MeansUnwritable(int rc) {
  switch (rc & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
      return true;
    default:
      return false;
  }
}

bool MeansBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Takes "<path>.lock" for this process; -1 with the reason when another copy of the game holds
// it or the folder cannot be written. The lock goes when the descriptor closes, even on a crash.
int TakeLock(const std::string& path, std::string& why) {
  const std::string lockPath = path + ".lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "the data folder cannot be written (" + std::string(std::strerror(errno)) + ")";
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = errno == EWOULDBLOCK ? "another copy of the game is using this data folder"
                               : "cannot lock '" + lockPath + "' (" + std::strerror(errno) + ")";
    ::close(fd);
    return -1;
  }
  return fd;
}

void ReleaseLock(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A file name as an SQLite URI path: the characters a URI gives meaning to, escaped.
std::string UriPath(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '?' || c == '#' || c == '%' || c < 0x20 || c >= 0x7f) {
      static const char* kHex = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

}  // namespace

sqlite3* SqlitePrefs::OpenWritable(const std::string& path, int& lockFd, std::string& why,
                                   bool& fatal) {
  fatal = false;
  lockFd = TakeLock(path, why);
  if (lockFd < 0) return nullptr;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
    rc = SQLITE_READONLY;
  } else if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    char* message = nullptr;
    rc = sqlite3_exec(db, kSetup, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      why = message != nullptr ? std::string(message) : ErrorText(db);
      sqlite3_free(message);
    }
  } else {
    why = ErrorText(db);
  }
  if (rc == SQLITE_OK) {
    // A save point that meets another program's lock fails at once and is tried again later.
    sqlite3_busy_timeout(db, 0);
    return db;
  }
  if ((rc & 0xff) == SQLITE_READONLY && why.empty()) why = "the file is read-only";
  fatal = !MeansUnwritable(rc);
  sqlite3_close(db);
  ReleaseLock(lockFd);
  return nullptr;
}

namespace {

// Opens `uri` for reading and checks that it holds the table; null with the reason otherwise.
sqlite3* OpenAndProbe(const std::string& uri, int flags, std::string& why) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, SqlitePrefs::kBusyTimeoutMs);
    rc = sqlite3_exec(db, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) return db;
  why = ErrorText(db);
  sqlite3_close(db);
  return nullptr;
}

// Copies the store and its write-ahead log into a new private folder; the folder, or empty with
// the reason in `why`.
std::string CopyStoreAside(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string folder = (fs::temp_directory_path(ec) / "lipchain-prefs-XXXXXX").string();
  if (ec || ::mkdtemp(folder.data()) == nullptr) {
    why = "cannot make a private copy to read (" + std::string(std::strerror(errno)) + ")";
    return {};
  }
  const fs::path copy = fs::path(folder) / "prefs.db";
  fs::copy_file(path, copy, ec);
  if (!ec && fs::exists(path + "-wal", ec))
    fs::copy_file(path + "-wal", copy.string() + "-wal", ec);
  if (ec) {
    why = "cannot make a private copy to read (" + ec.message() + ")";
    fs::remove_all(folder, ec);
    return {};
  }
  return folder;
}

}  // namespace

sqlite3* SqlitePrefs::OpenReadOnly(const std::string& path, std::string& why,
                                   std::string& privateCopy) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = "no stored progress to read";
    return nullptr;
  }
  // A store in WAL mode is read through its shared-memory file, which holds where the newest
  // saves are in the log.
  if (sqlite3* db = OpenAndProbe(UriPath(path) + "?mode=ro", SQLITE_OPEN_READONLY, why)) return db;
  // Where that file cannot be made (a read-only folder) a private copy of the store and its log
  // is opened as a normal store, which reads the log in: the file alone would be an old state.
  privateCopy = CopyStoreAside(path, why);
  if (privateCopy.empty()) return nullptr;
  const std::string copy = (std::filesystem::path(privateCopy) / "prefs.db").string();
  if (sqlite3* db = OpenAndProbe(UriPath(copy), SQLITE_OPEN_READWRITE, why)) return db;
  std::filesystem::remove_all(privateCopy, ec);
  privateCopy.clear();
  return nullptr;
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  int lockFd = -1;
  std::string why;
  bool fatal = false;
  sqlite3* db = OpenWritable(path, lockFd, why, fatal);
  std::string readOnlyReason;
  std::string privateCopy;
  if (db == nullptr) {
    std::string readWhy;
    if (!fatal) db = OpenReadOnly(path, readWhy, privateCopy);
    if (db == nullptr) {
      lp::Debug::LogError("prefs '" + path + "': cannot open: " + why +
                          (readWhy.empty() ? "" : "; cannot read it either: " + readWhy));
      return nullptr;
    }
    readOnlyReason = why;
  }
  std::unique_ptr<SqlitePrefs> prefs(new SqlitePrefs(db, path));
  prefs->lockFd_ = lockFd;
  prefs->readOnlyReason_ = readOnlyReason;
  prefs->privateCopy_ = privateCopy;
  if (prefs->IsReadOnly()) {
    // Read once, then let go: a connection kept open on the store could stand in the way of the
    // copy that writes it, and a private copy is of no more use.
    if (!prefs->LoadCache()) return nullptr;
    prefs->asRead_ = prefs->cache_;
    prefs->CloseStore();
  } else if (!prefs->Prepare() || !prefs->LoadCache()) {
    return nullptr;
  }
  if (prefs->IsReadOnly())
    lp::Debug::LogError("prefs '" + path + "': " + readOnlyReason +
                        "; the stored progress is played, but progress will not be saved");
  return prefs;
}

SqlitePrefs::SqlitePrefs(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqlitePrefs::~SqlitePrefs() {
  CloseStore();
  ReleaseLock(lockFd_);
}

void SqlitePrefs::CloseStore() {
  FinalizeStatements();
  sqlite3_close(db_);
  db_ = nullptr;
  if (privateCopy_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(privateCopy_, ec);
  privateCopy_.clear();
}

void SqlitePrefs::FinalizeStatements() {
  for (sqlite3_stmt** statement : {&begin_, &commit_, &rollback_, &upsert_, &remove_, &clear_}) {
    Finalize(*statement);
  }
}

bool SqlitePrefs::Prepare() {
  struct Entry {
    sqlite3_stmt** statement;
    const char* sql;
  };
  const Entry entries[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_,
       "INSERT INTO prefs (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4) "
       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value, "
       "text_value = excluded.text_value"},
      {&remove_, "DELETE FROM prefs WHERE key = ?1"},
      {&clear_, "DELETE FROM prefs"},
  };
  for (const Entry& entry : entries) {
    if (sqlite3_prepare_v2(db_, entry.sql, -1, entry.statement, nullptr) != SQLITE_OK) {
      LogFailure("cannot prepare a statement");
      return false;
    }
  }
  return true;
}

bool SqlitePrefs::TryBecomeWritable() {
  if (othersSavedSince_) return false;
  int lockFd = -1;
  std::string why;
  bool fatal = false;
  sqlite3* db = OpenWritable(path_, lockFd, why, fatal);
  if (db == nullptr) {
    readOnlyReason_ = why.empty() ? readOnlyReason_ : why;
    return false;
  }
  // Holding the lock, nobody else can save now. What this copy changed was worked out from what
  // it read; if another copy has saved since, writing it would undo that copy's progress.
  lp::MemoryPrefs now;
  if (!ReadTable(db, path_, now) || !now.SameValues(asRead_)) {
    sqlite3_close(db);
    ReleaseLock(lockFd);
    othersSavedSince_ = true;
    readOnlyReason_ = "another copy of the game saved progress after this copy read it";
    lp::Debug::LogError("prefs '" + path_ + "': " + readOnlyReason_ +
                        "; this copy's progress is not saved, so as not to overwrite that copy's");
    return false;
  }
  db_ = db;
  lockFd_ = lockFd;
  readOnlyReason_.clear();
  asRead_.DeleteAll();
  if (!Prepare()) {
    readOnlyReason_ = "cannot prepare its statements";
    return false;
  }
  lp::Debug::Log("prefs '" + path_ + "': writable again; saving the changes kept in memory");
  return true;
}

bool SqlitePrefs::LoadCache() {
  if (ReadTable(db_, path_, cache_)) return true;
  LogFailure("cannot read the table");
  return false;
}

bool SqlitePrefs::ReadTable(sqlite3* db, const std::string& path, lp::MemoryPrefs& into) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, int_value, text_value FROM prefs", -1, &select,
                         nullptr) != SQLITE_OK)
    return false;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string key = keyText != nullptr ? keyText : "";
    const int kind = sqlite3_column_int(select, 1);
    if (kind == kKindInt) {
      const sqlite3_int64 value = sqlite3_column_int64(select, 2);
      if (value < std::numeric_limits<int32_t>::min() ||
          value > std::numeric_limits<int32_t>::max()) {
        lp::Debug::LogError("prefs '" + path + "': key '" + key +
                            "': integer out of 32-bit range; the key is ignored");
        continue;
      }
      into.SetInt(key, static_cast<int32_t>(value));
    } else if (kind == kKindText) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 3));
      const int size = sqlite3_column_bytes(select, 3);
      into.SetString(key, std::string_view(text != nullptr ? text : "", static_cast<size_t>(size)));
    } else {
      lp::Debug::LogError("prefs '" + path + "': key '" + key + "': unknown kind " +
                          std::to_string(kind) + "; the key is ignored");
    }
  }
  sqlite3_finalize(select);
  return rc == SQLITE_DONE;
}

std::optional<int32_t> SqlitePrefs::GetInt(std::string_view key) const {
  return cache_.GetInt(key);
}

std::optional<std::string> SqlitePrefs::GetString(std::string_view key) const {
  return cache_.GetString(key);
}

bool SqlitePrefs::HasKey(std::string_view key) const { return cache_.HasKey(key); }

void SqlitePrefs::SetInt(std::string_view key, int32_t value) {
  cache_.SetInt(key, value);
  dirty_.emplace(key);
}

void SqlitePrefs::SetString(std::string_view key, std::string_view value) {
  cache_.SetString(key, value);
  dirty_.emplace(key);
}

void SqlitePrefs::DeleteKey(std::string_view key) {
  cache_.DeleteKey(key);
  dirty_.emplace(key);
}

void SqlitePrefs::DeleteAll() {
  cache_.DeleteAll();
  dirty_.clear();
  clearAll_ = true;
}

bool SqlitePrefs::WriteChanges(std::string& why) {
  lastRc_ = SQLITE_OK;
  if (dirty_.empty() && !clearAll_) return true;
  if (IsReadOnly() && !TryBecomeWritable()) {
    why = readOnlyReason_;
    return false;
  }
  if (!Exec(begin_)) {
    why = "cannot start saving: " + ErrorText(db_);
    return false;
  }
  if (!WriteDirty() || !Exec(commit_)) {
    why = "cannot save: " + ErrorText(db_);
    const int rc = lastRc_;
    Exec(rollback_);
    lastRc_ = rc;
    return false;
  }
  dirty_.clear();
  clearAll_ = false;
  return true;
}

bool SqlitePrefs::Save() {
  std::string why;
  busyWaiting_ = false;
  if (WriteChanges(why)) return true;
  busyWaiting_ = MeansBusy(lastRc_);
  lp::Debug::LogError("prefs '" + path_ + "': " + why +
                      (othersSavedSince_ ? "; this copy's progress is not saved"
                                         : "; changes kept for the next save"));
  return false;
}

bool SqlitePrefs::RetryBusySave() {
  if (!BusySaveWaiting()) return false;
  std::string why;
  if (!WriteChanges(why)) {
    busyWaiting_ = MeansBusy(lastRc_);
    if (!busyWaiting_)
      lp::Debug::LogError("prefs '" + path_ + "': " + why + "; changes kept for the next save");
    return false;
  }
  busyWaiting_ = false;
  lp::Debug::Log("prefs '" + path_ + "': the store is free again; the waiting changes are saved");
  return true;
}

bool SqlitePrefs::SaveAtExit() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(kExitPatienceMs);
  std::string why;
  while (!WriteChanges(why)) {
    // Only a lock held by another program goes away by waiting.
    if (!MeansBusy(lastRc_) || Clock::now() >= giveUp) {
      lp::Debug::LogError("progress was not saved: " + std::to_string(PendingCount()) +
                          " changes to '" + path_ + "' are lost (" + why + ")");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

bool SqlitePrefs::WriteDirty() {
  if (clearAll_ && !Exec(clear_)) return false;
  for (const std::string& key : dirty_) {
    const lp::MemoryPrefs::Value* value = cache_.Find(key);
    if (value == nullptr) {
      sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (!Exec(remove_)) return false;
      continue;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int32_t* number = std::get_if<int32_t>(value)) {
      sqlite3_bind_int(upsert_, 2, kKindInt);
      sqlite3_bind_int64(upsert_, 3, *number);
      sqlite3_bind_null(upsert_, 4);
    } else {
      const std::string& text = *std::get_if<std::string>(value);
      sqlite3_bind_int(upsert_, 2, kKindText);
      sqlite3_bind_null(upsert_, 3);
      sqlite3_bind_text(upsert_, 4, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    if (!Exec(upsert_)) return false;
  }
  return true;
}

bool SqlitePrefs::Exec(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc != SQLITE_DONE) lastRc_ = rc;
  return rc == SQLITE_DONE;
}

void SqlitePrefs::LogFailure(const std::string& what) const {
  lp::Debug::LogError("prefs '" + path_ + "': " + what + ": " + ErrorText(db_));
}

}  // namespace lp
