// Timed routines: C++20 coroutines owned by the component that starts them.
// A routine starts eagerly: its work up to the first wait runs inside StartRoutine. It is
// destroyed, never resumed, when its component is destroyed or its object is deactivated.
//   Routine Blink() {
//     co_await WaitForSeconds(0.5f);   // game seconds
//     co_await NextFrame();
//   }
//   StartRoutine(Blink(), "Blink");
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/coro.h"

namespace lp {

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

// Discarding one is a mistake: called without StartRoutine, a routine runs only up to its first
// wait and is never resumed.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;          // game time for WaitKind::Seconds
    uint64_t suspendedFrame = 0;  // frame in which it last suspended
    std::function<bool()> until;  // for WaitKind::Until

    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_never initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

// Records the wait in the promise; the scheduler resumes the routine when it is over.
void SuspendFor(Routine::Handle handle, WaitKind kind, float seconds);

// Waits this many seconds of game time; always at least until the next frame.
struct [[nodiscard]] WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { SuspendFor(h, WaitKind::Seconds, seconds); }
  void await_resume() const noexcept {}
};

// Waits until the timed-routine step of the next frame.
struct [[nodiscard]] NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { SuspendFor(h, WaitKind::NextFrame, 0); }
  void await_resume() const noexcept {}
};

// Waits until the end of the current frame (after the late ticks).
struct [[nodiscard]] EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { SuspendFor(h, WaitKind::EndOfFrame, 0); }
  void await_resume() const noexcept {}
};

// Waits, checking once per frame, until the condition holds.
struct [[nodiscard]] WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::Handle h) const {
    h.promise().until = condition;
    SuspendFor(h, WaitKind::Until, 0);
  }
  void await_resume() const noexcept {}
};

using RoutineId = uint32_t;  // 0 means none

}  // namespace lp
