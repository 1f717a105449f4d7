/*
 * Events wait unsorted in one vector, and each take picks the earliest one that the ticked clock
 * has reached. Post and Advance change the queue and the clock under the mutex, and Deliver then
 * wakes the thread or runs the due events itself. An event runs with the mutex released, so it may
 * post further events.
 */
#include "app/ads/timed_events.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace lipchain {

TimedEvents::TimedEvents(bool ownThread) : ownThread_(ownThread) {
  if (ownThread_) thread_ = std::thread([this] { RunThread(); });
}

TimedEvents::~TimedEvents() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Set under the mutex, so the thread cannot miss it between testing the loop condition and
    // starting to wait.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TimedEvents::Post(float delaySeconds, std::function<void()> event) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    queue_.push_back({clock_ + delaySeconds, nextOrder_++, std::move(event)});
  }
  wake_.notify_all();
}

size_t TimedEvents::Pending() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return queue_.size();
}

void TimedEvents::Advance(double seconds) {
  std::lock_guard<std::mutex> hold(mutex_);
  clock_ += seconds;
}

void TimedEvents::Deliver() {
  if (ownThread_)
    wake_.notify_all();
  else
    RunDue();
}

bool TimedEvents::TakeDue(std::function<void()>& event) {
  auto first = std::min_element(queue_.begin(), queue_.end(), [](const auto& a, const auto& b) {
    // Of two events due at 0.4 with orders 3 and 4, order 3 goes first.
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  if (first == queue_.end() || first->due > clock_) return false;
  event = std::move(first->event);
  queue_.erase(first);
  return true;
}

bool TimedEvents::AnyDue() const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [this](const Scheduled& s) { return s.due <= clock_; });
}

void TimedEvents::RunThread() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    std::function<void()> event;
    if (!TakeDue(event)) {
      settled_.notify_all();
      wake_.wait(lock);  // a post or a delivery wakes it
      continue;
    }
    delivering_ = true;
    lock.unlock();
    event();  // on the thread, with no lock of ours held
    lock.lock();
    delivering_ = false;
  }
  settled_.notify_all();
}

void TimedEvents::WaitForDue(double limitSeconds) {
  if (!ownThread_) return;  // without a thread, Deliver has run them
  std::unique_lock<std::mutex> lock(mutex_);
  // Both tests are needed: an event being run has already left the queue, so AnyDue alone would
  // report it as done.
  settled_.wait_for(lock, std::chrono::duration<double>(limitSeconds),
                    [this] { return stopping_ || (!delivering_ && !AnyDue()); });
}

void TimedEvents::RunDue() {
  for (;;) {
    std::function<void()> event;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      // The lock covers just the take. An event posted with no delay by a running event is due at
      // once and runs in this same loop.
      if (!TakeDue(event)) return;
    }
    event();
  }
}

}  // namespace lipchain
