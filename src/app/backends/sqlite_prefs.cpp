// SQLite preferences store. Every statement is prepared once at open and bound per use; no SQL
// is ever built from keys or values.
#include "app/backends/sqlite_prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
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
  if (rc == SQLITE_OK) return db;
  if ((rc & 0xff) == SQLITE_READONLY && why.empty()) why = "the file is read-only";
  fatal = !MeansUnwritable(rc);
  sqlite3_close(db);
  ReleaseLock(lockFd);
  return nullptr;
}

sqlite3* SqlitePrefs::OpenReadOnly(const std::string& path, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = "no stored progress to read";
    return nullptr;
  }
  // A WAL store is read through its shared-memory file; where that cannot be made (a read-only
  // folder) the file is read as it stands, which is safe because nothing can write it either.
  for (const char* mode : {"?mode=ro", "?immutable=1"}) {
    sqlite3* db = nullptr;
    const std::string uri = UriPath(path) + mode;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      rc = sqlite3_exec(db, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) return db;
    why = ErrorText(db);
    sqlite3_close(db);
  }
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
  if (db == nullptr) {
    std::string readWhy;
    if (!fatal) db = OpenReadOnly(path, readWhy);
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
  if (!prefs->Prepare() || !prefs->LoadCache()) return nullptr;
  if (prefs->IsReadOnly())
    lp::Debug::LogError("prefs '" + path + "': " + readOnlyReason +
                        "; the stored progress is played, but progress will not be saved");
  return prefs;
}

SqlitePrefs::SqlitePrefs(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqlitePrefs::~SqlitePrefs() {
  FinalizeStatements();
  sqlite3_close(db_);
  ReleaseLock(lockFd_);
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
  int lockFd = -1;
  std::string why;
  bool fatal = false;
  sqlite3* db = OpenWritable(path_, lockFd, why, fatal);
  if (db == nullptr) {
    readOnlyReason_ = why.empty() ? readOnlyReason_ : why;
    return false;
  }
  FinalizeStatements();
  sqlite3_close(db_);
  db_ = db;
  lockFd_ = lockFd;
  readOnlyReason_.clear();
  if (!Prepare()) {
    readOnlyReason_ = "cannot prepare its statements";
    return false;
  }
  lp::Debug::Log("prefs '" + path_ + "': writable again; saving the changes kept in memory");
  return true;
}

bool SqlitePrefs::LoadCache() {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, int_value, text_value FROM prefs", -1, &select,
                         nullptr) != SQLITE_OK) {
    LogFailure("cannot read the table");
    return false;
  }
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    std::string key = keyText != nullptr ? keyText : "";
    const int kind = sqlite3_column_int(select, 1);
    if (kind == kKindInt) {
      const sqlite3_int64 value = sqlite3_column_int64(select, 2);
      if (value < std::numeric_limits<int32_t>::min() ||
          value > std::numeric_limits<int32_t>::max()) {
        lp::Debug::LogError("prefs '" + path_ + "': key '" + key +
                            "': integer out of 32-bit range; the key is ignored");
        continue;
      }
      cache_.SetInt(key, static_cast<int32_t>(value));
    } else if (kind == kKindText) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 3));
      const int size = sqlite3_column_bytes(select, 3);
      cache_.SetString(key,
                       std::string_view(text != nullptr ? text : "", static_cast<size_t>(size)));
    } else {
      lp::Debug::LogError("prefs '" + path_ + "': key '" + key + "': unknown kind " +
                          std::to_string(kind) + "; the key is ignored");
    }
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) {
    LogFailure("cannot read the table");
    return false;
  }
  return true;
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
  if (WriteChanges(why)) return true;
  lp::Debug::LogError("prefs '" + path_ + "': " + why + "; changes kept for the next save");
  return false;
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
