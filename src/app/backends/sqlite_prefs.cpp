// SQLite preferences store. Every statement is prepared once at open and bound per use; no SQL
// is ever built from keys or values.
#include "app/backends/sqlite_prefs.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>

#include "platform/log.h"

namespace lp {

namespace {

constexpr int kKindInt = 0;
constexpr int kKindText = 1;
// Another process holding the file gets this long before a Save() gives up and retries later.
constexpr int kBusyTimeoutMs = 250;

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

}  // namespace

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    lp::Debug::LogError("prefs '" + path + "': cannot open: " + ErrorText(db));
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  char* message = nullptr;
  if (sqlite3_exec(db, kSetup, nullptr, nullptr, &message) != SQLITE_OK) {
    lp::Debug::LogError("prefs '" + path + "': cannot set up the table: " +
                        (message != nullptr ? std::string(message) : ErrorText(db)));
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<SqlitePrefs> prefs(new SqlitePrefs(db, path));
  if (!prefs->Prepare() || !prefs->LoadCache()) return nullptr;
  return prefs;
}

SqlitePrefs::SqlitePrefs(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqlitePrefs::~SqlitePrefs() {
  for (sqlite3_stmt** statement : {&begin_, &commit_, &rollback_, &upsert_, &remove_, &clear_}) {
    Finalize(*statement);
  }
  sqlite3_close(db_);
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

bool SqlitePrefs::Save() {
  if (dirty_.empty() && !clearAll_) return true;
  if (!Exec(begin_)) {
    LogFailure("cannot start saving; changes kept for the next save");
    return false;
  }
  if (!WriteDirty() || !Exec(commit_)) {
    LogFailure("cannot save; changes kept for the next save");
    Exec(rollback_);
    return false;
  }
  dirty_.clear();
  clearAll_ = false;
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
  return rc == SQLITE_DONE;
}

void SqlitePrefs::LogFailure(const std::string& what) const {
  lp::Debug::LogError("prefs '" + path_ + "': " + what + ": " + ErrorText(db_));
}

}  // namespace lp
