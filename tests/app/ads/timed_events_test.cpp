// The fake services' event clock: events come due on the ticked clock, never on wall time, and
// are delivered in due order (posting order among equals), on the thread or inside Deliver.
#include "app/ads/timed_events.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace lipchain {
namespace {

TEST(TimedEvents, DeliversDueEventsInDueThenPostingOrderOnTheTickedClock) {
  for (const bool ownThread : {false, true}) {
    SCOPED_TRACE(ownThread ? "own thread" : "frame thread");
    std::mutex lock;
    std::vector<std::string> seen;
    const auto note = [&](const char* what) {
      return [&, what] {
        std::lock_guard<std::mutex> hold(lock);
        seen.push_back(what);
      };
    };
    const auto taken = [&] {
      std::lock_guard<std::mutex> hold(lock);
      return seen;
    };
    TimedEvents events(ownThread);
    events.Post(0.5f, note("late"));
    events.Post(0.1f, note("first"));
    events.Post(0.1f, note("second"));
    events.Post(0, note("now"));

    events.Deliver();
    events.WaitForDue(2);
    EXPECT_EQ(taken(), (std::vector<std::string>{"now"}));
    events.Advance(0.2);
    EXPECT_EQ(taken().size(), 1u) << "a tick moves the clock but delivers nothing by itself";
    events.Deliver();
    events.WaitForDue(2);
    EXPECT_EQ(taken(), (std::vector<std::string>{"now", "first", "second"}));
    EXPECT_EQ(events.Pending(), 1u);
    events.Advance(0.3);
    events.Deliver();
    events.WaitForDue(2);
    EXPECT_EQ(taken().back(), "late");
    EXPECT_EQ(events.Pending(), 0u);
  }
}

// An event may post the next one (a load answering, then a show): it waits for its own time.
TEST(TimedEvents, AnEventPostingAnotherOneDoesNotDeliverItEarly) {
  int runs = 0;
  TimedEvents events(false);
  events.Post(0, [&] {
    ++runs;
    events.Post(1, [&] { ++runs; });
  });
  events.Deliver();
  EXPECT_EQ(runs, 1);
  events.Advance(1);
  events.Deliver();
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace lipchain
