// The device's queue of analytics events waiting for the collector: an SQLite file in the data
// folder, so what was queued survives a crash, a kill -9 and a restart. Each event keeps the
// JSON the collector receives, under its event id, until its batch is acknowledged. The queue is
// bounded: past the cap the oldest events are dropped, and the drops are counted in the file.
// Safe to call from any thread (events arrive from the frame and the ad service's thread, the
// uploader takes them from its own).
//   auto queue = EventQueue::Open(dataDir + "/analytics_queue.db");
//   queue->Push(id, json);  ...  auto batch = queue->Peek(200);  queue->Remove(batch);
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lipchain {

struct QueuedEvent {
  int64_t seq = 0;   // order of arrival
  std::string body;  // the event's JSON as posted
};

class EventQueue {
 public:
  static constexpr int64_t kDefaultCap = 20000;  // about a month of an eager player's events

  // Opens or creates the queue. A file that is not a readable queue is moved aside
  // ("<path>.unreadable") and a new one made; null and one error line when even that fails.
  static std::unique_ptr<EventQueue> Open(const std::string& path, int64_t cap = kDefaultCap);
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // False (logged once) when the event could not be stored; an id already queued is kept once.
  bool Push(const std::string& eventId, const std::string& body);
  // The oldest events, at most `max`, oldest first; they stay queued until removed.
  std::vector<QueuedEvent> Peek(size_t max);
  // Removes what an acknowledged batch carried.
  void Remove(const std::vector<QueuedEvent>& events);
  void Clear();
  int64_t Size();
  int64_t Dropped();  // events dropped past the cap since the queue was made

 private:
  EventQueue(sqlite3* db, std::string path, int64_t cap);
  bool Prepare();
  void DropOldest(int64_t count);
  int64_t Scalar(const char* sql);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::string path_;
  int64_t cap_;
  int64_t size_ = 0;  // rows this process knows of; recounted when it passes the cap
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* peek_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  bool pushFailed_ = false;
};

}  // namespace lipchain
