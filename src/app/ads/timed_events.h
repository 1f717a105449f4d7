// The clock and the delivery of a fake service's events: each event is posted with a delay on
// the clock the frame ticks into it (so a run faster than real time sees a player's latencies)
// and delivered once due, in due order (posting order among equals), either from its own thread
// or, like in a browser, on the frame thread inside Deliver().
//   TimedEvents events(/*ownThread=*/true);
//   events.Post(0.4f, [] { ... });          // any thread
//   each frame: events.Advance(dt); ...; events.Deliver();
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lipchain {

class TimedEvents {
 public:
  explicit TimedEvents(bool ownThread);
  ~TimedEvents();  // stops the thread; undelivered events are dropped
  TimedEvents(const TimedEvents&) = delete;
  TimedEvents& operator=(const TimedEvents&) = delete;

  // Any thread; never call with a lock the events take.
  void Post(float delaySeconds, std::function<void()> event);
  size_t Pending() const;

  // Frame thread: moves the clock on, then hands the events due by now to the thread (or, with
  // no thread, runs them here).
  void Advance(double seconds);
  void Deliver();
  // Waits (at most `limitSeconds` of wall time) until the thread has delivered every event due
  // by now; returns at once without a thread.
  void WaitForDue(double limitSeconds);

 private:
  struct Scheduled {
    double due;  // seconds on the clock
    uint64_t order;
    std::function<void()> event;
  };

  bool TakeDue(std::function<void()>& event);  // mutex_ held; the earliest due event
  bool AnyDue() const;                         // mutex_ held
  void RunThread();
  void RunDue();

  const bool ownThread_;
  mutable std::mutex mutex_;  // everything below but the thread
  std::condition_variable wake_;
  std::condition_variable settled_;
  std::vector<Scheduled> queue_;
  uint64_t nextOrder_ = 0;
  double clock_ = 0;  // seconds ticked
  bool stopping_ = false;
  bool delivering_ = false;  // the thread is running an event

  std::thread thread_;  // last: started once everything above exists
};

}  // namespace lipchain
