// Gathers the batches that request handlers have checked into few, large inserts: ClickHouse
// takes one insert of thousands of rows far faster than thousands of small ones. A handler hands
// its rows over and waits; it is told "stored" only once the insert that carried them has
// succeeded, so the device is acknowledged only for what is in the store.
//   Inserter inserter(url, "lipchain", {});
//   std::string error;
//   if (inserter.Store(rows, count, error) == Inserter::Outcome::Stored) answer 200
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace collector {

class ClickHouse;

class Inserter {
 public:
  enum class Outcome { Stored, Failed, Busy };
  struct Tuning {
    size_t threads = 2;  // inserts in flight at once
    size_t maxRowsPerInsert = 50000;
    size_t maxWaitingRows = 400000;       // beyond this, new batches are turned away (503)
    std::chrono::milliseconds gather{5};  // how long a lone batch waits for company
    std::chrono::milliseconds answerWithin{10000};  // a handler gives up (503) after this
  };

  Inserter(const std::string& url, const std::string& database, Tuning tuning);
  ~Inserter();
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;

  // Blocks until the rows are stored, the insert failed, or the wait ran out (Failed); Busy at
  // once when too many rows wait already.
  Outcome Store(std::string rows, size_t count, std::string& error);

 private:
  struct Job;
  void Run(ClickHouse& store);

  Tuning tuning_;
  std::mutex mutex_;
  std::condition_variable work_;  // batches waiting, for the insert threads
  std::condition_variable done_;  // an insert ended, for the waiting handlers
  std::deque<std::shared_ptr<Job>> waiting_;
  size_t waitingRows_ = 0;
  bool stopping_ = false;
  std::vector<std::unique_ptr<ClickHouse>> stores_;
  std::vector<std::thread> threads_;
};

}  // namespace collector
