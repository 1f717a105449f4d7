/*
 * Turns many small batches into few inserts. Store queues a job and sleeps on done_; an insert
 * thread in Run takes as many queued jobs as fit, joins their rows, sends them through its own
 * ClickHouse and writes the one outcome into each job before waking the handlers. mutex_ guards
 * the queue, its row count, the stopping flag and the jobs' results, and is released during the
 * insert so that new batches can queue meanwhile.
 */
#include "collector/inserter.h"

#include "collector/clickhouse.h"

namespace collector {

// Shared between the handler and the insert thread, because a handler that runs out of time leaves
// while the thread may still be using the job. Done without stored means failed or stopped.
struct Inserter::Job {
  std::string rows;
  size_t count = 0;
  bool done = false;
  bool stored = false;
  std::string error;
};

Inserter::Inserter(const std::string& url, const std::string& database, Tuning tuning)
    : tuning_(tuning) {
  const size_t threads = std::max<size_t>(1, tuning_.threads);
  for (size_t i = 0; i < threads; ++i)
    stores_.push_back(std::make_unique<ClickHouse>(url, database));
  for (size_t i = 0; i < threads; ++i) {
    ClickHouse* store = stores_[i].get();
    threads_.emplace_back([this, store] { Run(*store); });
  }
}

Inserter::~Inserter() {
  {
    // Set under the lock so that no thread can check the flag, miss the change and then sleep
    // through the wake-up.
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  done_.notify_all();
  for (std::thread& t : threads_) t.join();
}

Inserter::Outcome Inserter::Store(std::string rows, size_t count, std::string& error) {
  auto job = std::make_shared<Job>();
  job->rows = std::move(rows);
  job->count = count;
  std::unique_lock<std::mutex> hold(mutex_);
  // With a limit of 400000 and 399950 rows queued, a batch of 50 gets in and one of 100 is Busy.
  // Rows already taken for an insert no longer count.
  if (waitingRows_ + count > tuning_.maxWaitingRows) {
    error = "the store is behind; try again shortly";
    return Outcome::Busy;
  }
  waiting_.push_back(job);
  waitingRows_ += count;
  work_.notify_one();
  // Every waiting handler shares one condition: an insert's end wakes all of them.
  if (!done_.wait_for(hold, tuning_.answerWithin, [&] { return job->done || stopping_; }) ||
      !job->done) {
    // The job is not withdrawn, so its rows may still be stored after this answer; when the device
    // sends them again, the table folds the repeats by event id.
    error = "the store did not answer in time; try again";
    return Outcome::Failed;
  }
  if (!job->stored) {
    error = job->error;
    return Outcome::Failed;
  }
  return Outcome::Stored;
}

void Inserter::Run(ClickHouse& store) {
  bool schemaKnown = false;
  for (;;) {
    std::vector<std::shared_ptr<Job>> jobs;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      work_.wait(hold, [&] { return stopping_ || !waiting_.empty(); });
      if (stopping_) {
        for (auto& job : waiting_) job->done = true;  // not stored: the device sends it again
        done_.notify_all();
        return;
      }
      // A lone batch waits a moment so the next few can share its insert.
      if (waitingRows_ < tuning_.maxRowsPerInsert / 4)
        work_.wait_for(hold, tuning_.gather,
                       [&] { return stopping_ || waitingRows_ >= tuning_.maxRowsPerInsert / 4; });
      size_t rows = 0;
      // The first job is taken whatever its size, otherwise a batch above the limit would block
      // the queue for good. With a limit of 50000, batches of 30000, 15000 and 10000 give an
      // insert of 45000 and leave the third.
      while (!waiting_.empty() &&
             (jobs.empty() || rows + waiting_.front()->count <= tuning_.maxRowsPerInsert)) {
        rows += waiting_.front()->count;
        // The count has to be read before the next line moves the job out and leaves a null
        // pointer at the front.
        waitingRows_ -= waiting_.front()->count;
        jobs.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
      }
    }
    // The gathering wait releases the mutex, so another insert thread may have emptied the queue
    // by now.
    if (jobs.empty()) continue;
    std::string body;
    size_t bytes = 0;
    for (const auto& job : jobs) bytes += job->rows.size();
    body.reserve(bytes);
    for (const auto& job : jobs) body += job->rows;
    std::string error;
    // The table is made (again) when missing: a store wiped or started empty since.
    if (!schemaKnown) schemaKnown = store.EnsureSchema(error);
    bool stored = schemaKnown && store.Insert(body, error);
    // These jobs still fail, but the next round creates the table before inserting, so the batches
    // sent again find it.
    if (!stored && error.find("doesn't exist") != std::string::npos) schemaKnown = false;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      for (auto& job : jobs) {
        job->done = true;
        job->stored = stored;
        job->error = error;
      }
    }
    done_.notify_all();
  }
}

}  // namespace collector
