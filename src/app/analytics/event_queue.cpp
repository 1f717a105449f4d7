/*
 * Events are stored as rows of an SQLite table and handed out again in the order they came. Open
 * makes the file usable, prepares the three statements that Push, Peek and Remove reuse, and
 * counts the rows left from earlier runs. A batch is peeked first and removed later, so events
 * whose sending fails are still there for the next try. One mutex guards the connection, the
 * shared statements and size_, and the private helpers rely on their caller for it.
 */
#include "app/analytics/event_queue.h"

#include <sqlite3.h>

#include <filesystem>

#include "platform/log.h"

namespace lipchain {

namespace {

// Every statement can run again on an existing queue without changing it, so the drop count
// survives a restart. UNIQUE is what lets Push ignore an id already queued, and AUTOINCREMENT
// keeps a seq from being used again after its row is gone.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS queue (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " event_id TEXT NOT NULL UNIQUE, body TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO meta VALUES ('dropped', 0);";

sqlite3* OpenFile(const std::string& path, std::string& why) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // A failed open usually still gives a handle that holds the message, and it has to be closed.
    // Closing null does nothing.
    why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  // Another copy of the game may share the folder: wait a little for its writes.
  sqlite3_busy_timeout(db, 200);
  // WAL with normal syncing keeps every committed event through a killed process; only a power
  // cut may lose the last few, which the analytics can afford.
  char* error = nullptr;
  // SQLite reads the file lazily, so a file that is not a database passes the open above and fails
  // here.
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                   &error) != SQLITE_OK ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is copied before the free and the close below, which end the memory it lives in.
    why = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

std::unique_ptr<EventQueue> EventQueue::Open(const std::string& path, int64_t cap) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string why;
  sqlite3* db = OpenFile(path, why);
  // Just an existing regular file is set aside. When the folder is missing or cannot be written
  // there is nothing to move, and Open goes on to give null.
  if (!db && std::filesystem::is_regular_file(path, ec)) {
    lp::Debug::LogError("analytics queue '" + path + "' unreadable (" + why +
                        "); kept as .unreadable and started anew");
    std::filesystem::rename(path, path + ".unreadable", ec);
    // SQLite finds these side files by the database's name, so old ones must not lie beside the
    // new file.
    std::filesystem::remove(path + "-wal", ec);
    std::filesystem::remove(path + "-shm", ec);
    db = OpenFile(path, why);
  }
  if (!db) {
    lp::Debug::LogError("analytics queue '" + path + "' cannot be opened (" + why +
                        "); events stay in the local log only");
    return nullptr;
  }
  // The queue owns the connection from here on, so the early return below closes it through the
  // destructor. A cap below 1 counts as 1.
  std::unique_ptr<EventQueue> queue(new EventQueue(db, path, cap < 1 ? 1 : cap));
  if (!queue->Prepare()) {
    lp::Debug::LogError("analytics queue '" + path + "': " + sqlite3_errmsg(db));
    return nullptr;
  }
  queue->size_ = queue->Scalar("SELECT count(*) FROM queue");
  return queue;
}

EventQueue::EventQueue(sqlite3* db, std::string path, int64_t cap)
    : db_(db), path_(std::move(path)), cap_(cap) {}

EventQueue::~EventQueue() {
  // The statements go first, because sqlite3_close refuses to close a connection that still has
  // some. Finalizing null is harmless, which covers a Prepare that stopped halfway.
  sqlite3_finalize(insert_);
  sqlite3_finalize(peek_);
  sqlite3_finalize(remove_);
  sqlite3_close(db_);
}

bool EventQueue::Prepare() {
  return sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO queue (event_id, body) VALUES (?, ?)", -1,
                            &insert_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "SELECT seq, body FROM queue ORDER BY seq LIMIT ?", -1, &peek_,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM queue WHERE seq BETWEEN ? AND ?", -1, &remove_,
                            nullptr) == SQLITE_OK;
}

// Gives the first column of the first row, or 0 when the query fails or finds no row.
int64_t EventQueue::Scalar(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  int64_t value = 0;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    value = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return value;
}

bool EventQueue::Push(const std::string& eventId, const std::string& body) {
  std::lock_guard<std::mutex> hold(mutex_);
  // SQLITE_STATIC makes no copy: SQLite reads the caller's string during the step, and the
  // bindings are cleared before Push returns.
  sqlite3_bind_text(insert_, 1, eventId.data(), static_cast<int>(eventId.size()), SQLITE_STATIC);
  sqlite3_bind_text(insert_, 2, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(insert_);
  // An ignored duplicate also ends with SQLITE_DONE but changes no row, so Push returns true
  // without counting it.
  const bool added = rc == SQLITE_DONE && sqlite3_changes(db_) > 0;
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  if (rc != SQLITE_DONE) {
    if (!pushFailed_)
      lp::Debug::LogError("analytics queue '" + path_ + "': cannot store an event (" +
                          sqlite3_errmsg(db_) + "); it stays in the local log only");
    pushFailed_ = true;
    return false;
  }
  // With a cap of 3 and 3 rows, a new event makes 4; if the recount agrees, one row is dropped. If
  // it finds 2, nothing is dropped and size_ becomes 2.
  if (added && ++size_ > cap_) {
    size_ = Scalar("SELECT count(*) FROM queue");  // another copy of the game may have sent some
    if (size_ > cap_) DropOldest(size_ - cap_);
  }
  return true;
}

void EventQueue::DropOldest(int64_t count) {
  sqlite3_stmt* drop = nullptr;
  if (sqlite3_prepare_v2(db_,
                         "DELETE FROM queue WHERE seq IN (SELECT seq FROM queue ORDER BY seq "
                         "LIMIT ?)",
                         -1, &drop, nullptr) != SQLITE_OK)
    return;
  sqlite3_bind_int64(drop, 1, count);
  if (sqlite3_step(drop) == SQLITE_DONE) {
    // Read before the UPDATE below, which would replace the number.
    const int64_t dropped = sqlite3_changes(db_);
    size_ -= dropped;
    const std::string note =
        "UPDATE meta SET value = value + " + std::to_string(dropped) + " WHERE key = 'dropped'";
    sqlite3_exec(db_, note.c_str(), nullptr, nullptr, nullptr);
    lp::Debug::LogWarning("analytics queue full: the oldest " + std::to_string(dropped) +
                          " event(s) dropped");
  }
  sqlite3_finalize(drop);
}

std::vector<QueuedEvent> EventQueue::Peek(size_t max) {
  std::lock_guard<std::mutex> hold(mutex_);
  std::vector<QueuedEvent> events;
  sqlite3_bind_int64(peek_, 1, static_cast<int64_t>(max));
  while (sqlite3_step(peek_) == SQLITE_ROW) {
    QueuedEvent e;
    e.seq = sqlite3_column_int64(peek_, 0);
    const unsigned char* text = sqlite3_column_text(peek_, 1);
    // The length is asked for after the text, so it is the byte count of the UTF-8 form just
    // fetched.
    e.body.assign(text ? reinterpret_cast<const char*>(text) : "",
                  static_cast<size_t>(sqlite3_column_bytes(peek_, 1)));
    events.push_back(std::move(e));
  }
  // Ends the read, which would otherwise stay open on the file, and lets the next Peek bind a new
  // limit.
  sqlite3_reset(peek_);
  return events;
}

void EventQueue::Remove(const std::vector<QueuedEvent>& events) {
  if (events.empty()) return;
  std::lock_guard<std::mutex> hold(mutex_);
  // A peek is a run of consecutive rows, so its first and last rows bound it.
  sqlite3_bind_int64(remove_, 1, events.front().seq);
  // Both ends are included: a batch of 5, 6 and 7 deletes these, while an event pushed meanwhile
  // has 8 or more and stays.
  sqlite3_bind_int64(remove_, 2, events.back().seq);
  if (sqlite3_step(remove_) == SQLITE_DONE) size_ -= sqlite3_changes(db_);
  sqlite3_reset(remove_);
}

void EventQueue::Clear() {
  std::lock_guard<std::mutex> hold(mutex_);
  // The drop count lives in the other table and is kept.
  sqlite3_exec(db_, "DELETE FROM queue", nullptr, nullptr, nullptr);
  size_ = 0;
}

int64_t EventQueue::Size() {
  std::lock_guard<std::mutex> hold(mutex_);
  // Counted in the file rather than taken from size_, which misses what another process sharing
  // the file did.
  return Scalar("SELECT count(*) FROM queue");
}

int64_t EventQueue::Dropped() {
  std::lock_guard<std::mutex> hold(mutex_);
  return Scalar("SELECT value FROM meta WHERE key = 'dropped'");
}

}  // namespace lipchain
