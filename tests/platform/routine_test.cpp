// Timed routines: eager start, wait timing in frames, ownership (never resumed after the owner
// is destroyed or deactivated), stopping, and routines that start routines or kill their owner.
#include "platform/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "support/engine_fixture.h"

namespace {

using lp::NextFrame;
using lp::Routine;
using lp::SceneObject;
using lp::WaitForSeconds;
using lp::test::Recorder;

// Notes "<label>.<n>" after each wait, `waits` times, each wait produced by the awaiter maker.
template <class Wait>
Routine Counter(std::vector<std::string>* events, std::string label, int waits, Wait wait) {
  // This note comes before any wait, so it lands in the list while StartRoutine is still running.
  events->push_back(label + ".begin");
  for (int i = 1; i <= waits; ++i) {
    // The maker is called on each pass, so each wait gets a fresh awaiter rather than one already
    // spent.
    co_await wait();
    events->push_back(label + "." + std::to_string(i));
  }
}

// The frame number is written through the pointer, so the variable must outlive the routine.
// Callers preset it to 0 and read that as "not resumed yet".
Routine WaitThenNote(float seconds, uint64_t* resumedFrame) {
  co_await WaitForSeconds{seconds};
  *resumedFrame = lp::Engine::Get().FrameCount();
}

class RoutineTest : public lp::test::EngineFixture {
 protected:
  RoutineTest() {
    owner = engine().CreateObject("Owner");
    recorder = AddRecorder(owner, "R");
    // One frame runs and its notes are thrown away, so a test's event list starts with what the
    // test itself causes.
    Step();
    Take();
  }
  // A routine that notes each frame it resumes in, forever.
  lp::RoutineId StartTicker(const std::string& label) {
    // A million waits is far more than a test steps through, so the routine in effect never ends
    // by itself. The label doubles as the routine's name, which is what StopRoutine matches.
    return recorder->StartRoutine(Counter(&events, label, 1000000, [] { return NextFrame{}; }),
                                  label);
  }

  SceneObject* owner;
  Recorder* recorder;
};

using Events = std::vector<std::string>;

TEST_F(RoutineTest, WorkBeforeTheFirstWaitRunsInsideTheStartingCall) {
  const lp::RoutineId id = StartTicker("T");
  EXPECT_NE(id, 0u);
  EXPECT_EQ(Take(), (Events{"T.begin"}));
  // A routine that never waits is done at once and gets no id.
  auto noWait = [](std::vector<std::string>* e) -> Routine {
    // The list comes in as a parameter because a coroutine keeps its parameters in its own frame,
    // while a lambda's captures stay in the lambda object.
    e->push_back("done");
    co_return;
  };
  EXPECT_EQ(recorder->StartRoutine(noWait(&events)), 0u);
  EXPECT_EQ(Take(), (Events{"done"}));
}

TEST_F(RoutineTest, WaitForSecondsResumesOnTheExpectedFrame) {
  struct Case {
    float seconds;
    uint64_t frames;  // frames after the one that started it
  };
  // These counts go with a step of 1/60 second: 0.5 s gives 30 frames, and 0.02 s is 1.2 frames,
  // which rounds up to 2. A wait of 0 still costs one frame. The 0.1 s row must give 6, not 7
  // through rounding error.
  const Case cases[] = {{0.5f, 30}, {0.0f, 1},  {1.0f / 60.0f, 1},
                        {0.1f, 6},  {1.0f, 60}, {0.02f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    // Started between frames and from inside an Update: the count is the same.
    for (bool fromUpdate : {false, true}) {
      uint64_t resumed = 0;
      uint64_t startFrame = engine().FrameCount();
      if (fromUpdate) {
        // The start frame is read again inside Update because Step may have advanced the count
        // since the first reading. The hook then clears itself so that a single routine is
        // started.
        recorder->onUpdate = [&] {
          recorder->StartRoutine(WaitThenNote(c.seconds, &resumed));
          startFrame = engine().FrameCount();
          recorder->onUpdate = nullptr;
        };
        Step();
      } else {
        recorder->StartRoutine(WaitThenNote(c.seconds, &resumed));
      }
      while (resumed == 0 && engine().FrameCount() < startFrame + 200) Step();
      EXPECT_EQ(resumed - startFrame, c.frames) << (fromUpdate ? "from Update" : "between frames");
    }
  }
}

TEST_F(RoutineTest, WaitsResumeAtTheirPlaceInTheFrame) {
  auto body = [](std::vector<std::string>* e) -> Routine {
    co_await NextFrame{};
    e->push_back("next");
    co_await lp::EndOfFrame{};
    e->push_back("end");
    co_await WaitForSeconds{0};
    e->push_back("zero");
    co_await lp::EndOfFrame{};
    e->push_back("end2");
  };
  recorder->StartRoutine(body(&events));
  Step();
  // NextFrame resumes between Update and LateUpdate, EndOfFrame after LateUpdate. The zero-second
  // wait begins after this frame's resume point, so "zero" appears in the next frame.
  EXPECT_EQ(Take(), (Events{"R.Update", "next", "R.LateUpdate", "end"}));
  Step();
  EXPECT_EQ(Take(), (Events{"R.Update", "zero", "R.LateUpdate", "end2"}));
}

TEST_F(RoutineTest, EndOfFrameFromLateUpdateResumesInTheSameFrame) {
  recorder->onLateUpdate = [&] {
    recorder->StartRoutine(Counter(&events, "E", 1, [] { return lp::EndOfFrame{}; }));
    recorder->onLateUpdate = nullptr;
  };
  Step();
  EXPECT_EQ(Take(), (Events{"R.Update", "R.LateUpdate", "E.begin", "E.1"}));
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
  bool open = false;
  int checks = 0;
  // The routine reads the lambda's captures through the lambda object, so the lambda has a name
  // and lives until the routine is done.
  auto body = [&]() -> Routine {
    co_await lp::WaitUntil{[&] {
      ++checks;
      return open;
    }};
    events.push_back("through");
  };
  recorder->StartRoutine(body());
  EXPECT_EQ(checks, 1);  // already open would not have waited at all
  Step(3);
  EXPECT_EQ(checks, 4);
  open = true;
  Step();
  EXPECT_EQ(CountOf("through"), 1u);
}

TEST_F(RoutineTest, NeverResumesOnceItsOwnerIsGone) {
  struct Case {
    const char* what;
    bool deferred;  // destruction waits for the end of the frame; routines run until then
    void (*kill)(SceneObject* owner, Recorder* recorder);
  };
  const Case cases[] = {
      {"object destroyed", true, [](SceneObject* o, Recorder*) { lp::Destroy(o); }},
      {"component destroyed", true, [](SceneObject*, Recorder* r) { lp::Destroy(r); }},
      {"parent destroyed", true,
       [](SceneObject* o, Recorder*) { lp::Destroy(&o->GetTransform().Parent()->Owner()); }},
      {"object deactivated", false, [](SceneObject* o, Recorder*) { o->SetActive(false); }},
      {"parent deactivated", false,
       [](SceneObject* o, Recorder*) { o->GetTransform().Parent()->Owner().SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* parent = engine().CreateObject("Parent");
    SceneObject* child = engine().CreateObject("Child", &parent->GetTransform());
    Recorder* r = AddRecorder(child, "C");
    // One routine per kind of wait, so a leftover of each kind would show. The 0.05 s wait takes 3
    // frames, so it has resumed once before the kill after 4.
    r->StartRoutine(Counter(&events, "T", 1000, [] { return NextFrame{}; }));
    r->StartRoutine(Counter(&events, "S", 1000, [] { return WaitForSeconds{0.05f}; }));
    r->StartRoutine(Counter(&events, "E", 1000, [] { return lp::EndOfFrame{}; }));
    Step(4);
    ASSERT_GT(CountOf("T.3"), 0u);
    // Weak handles tell afterwards which of the two objects survived; the raw pointers may dangle
    // by then.
    const lp::Weak<SceneObject> weakParent(parent), weakChild(child);
    c.kill(child, r);
    // Routines may still run in the frame that carries out a deferred destruction, so that frame
    // is passed and its notes dropped before checking starts.
    if (c.deferred) Step();
    Take();
    Step(10);
    // Recorder notes begin with C or R and routine notes with T, S or E, so the first letter shows
    // a routine that ran on.
    for (const std::string& e : events) EXPECT_TRUE(e[0] == 'C' || e[0] == 'R') << e;
    // Coming back does not bring the routines back.
    if (weakParent) {
      parent->SetActive(true);
      if (weakChild) child->SetActive(true);
      Take();
      Step(10);
      for (const std::string& e : events) EXPECT_TRUE(e[0] == 'C' || e[0] == 'R') << e;
      lp::Destroy(parent);
    }
    // Destruction takes effect at the end of a frame; stepping and clearing keep this case's
    // objects and notes out of the next.
    Step();
    Take();
  }
}

TEST_F(RoutineTest, StopRoutineByNameOrIdStopsOnlyThoseRoutines) {
  StartTicker("a");
  StartTicker("a");
  const lp::RoutineId b = StartTicker("b");
  StartTicker("c");
  Step();
  Take();
  // Two routines share this name, and both must stop.
  recorder->StopRoutine("a");
  Step();
  EXPECT_EQ(Take(), (Events{"R.Update", "b.2", "c.2", "R.LateUpdate"}));
  recorder->StopRoutine(b);
  recorder->StopRoutine("nothing");
  Step();
  EXPECT_EQ(Take(), (Events{"R.Update", "c.3", "R.LateUpdate"}));
  recorder->StopAllRoutines();
  Step();
  EXPECT_EQ(Take(), (Events{"R.Update", "R.LateUpdate"}));
}

TEST_F(RoutineTest, RoutineThatStartsAnotherWhileRunning) {
  auto inner = [](std::vector<std::string>* e) -> Routine {
    e->push_back("inner.begin");
    co_await NextFrame{};
    e->push_back("inner.1");
  };
  auto outer = [&](std::vector<std::string>* e) -> Routine {
    co_await NextFrame{};
    // Enough routines to make the scheduler's list grow while this one runs.
    for (int i = 0; i < 64; ++i) recorder->StartRoutine(inner(e));
    e->push_back("outer.1");
    co_await NextFrame{};
    e->push_back("outer.2");
  };
  recorder->StartRoutine(outer(&events));
  Step();
  EXPECT_EQ(CountOf("inner.begin"), 64u);
  EXPECT_EQ(CountOf("inner.1"), 0u);  // a new routine waits a whole frame
  EXPECT_EQ(CountOf("outer.1"), 1u);
  Step();
  EXPECT_EQ(CountOf("inner.1"), 64u);
  EXPECT_EQ(CountOf("outer.2"), 1u);
}

TEST_F(RoutineTest, RoutineThatDestroysOrDeactivatesItsOwner) {
  struct Case {
    const char* what;
    bool deactivate;
  };
  for (const Case& c : {Case{"destroys", false}, Case{"deactivates", true}}) {
    SCOPED_TRACE(c.what);
    SceneObject* o = engine().CreateObject("Doomed");
    Recorder* r = AddRecorder(o, "D");
    auto body = [](SceneObject* self, bool deactivate, std::vector<std::string>* e) -> Routine {
      co_await NextFrame{};
      if (deactivate)
        self->SetActive(false);
      else
        lp::Destroy(self);
      e->push_back("after");  // the rest of this step still runs
      co_await NextFrame{};
      e->push_back("resumed");
    };
    r->StartRoutine(body(o, c.deactivate, &events));
    Step(5);
    EXPECT_EQ(CountOf("after"), 1u);
    EXPECT_EQ(CountOf("resumed"), 0u);
    // The deactivated object still exists and needs destroying; the other one is already gone and
    // its pointer must not be used.
    if (c.deactivate) lp::Destroy(o);
    Step();
    Take();
  }
}

TEST_F(RoutineTest, RoutineCannotStartOnAnInactiveObject) {
  owner->SetActive(false);
  const lp::RoutineId id = StartTicker("T");
  EXPECT_EQ(id, 0u);
  owner->SetActive(true);
  Step(2);
  // The refused start is not remembered: activating the owner later does not run it.
  EXPECT_EQ(CountOf("T.1"), 0u);
  EXPECT_EQ(log().Count("not started"), 1u);
}

}  // namespace
