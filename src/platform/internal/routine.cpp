// The routine scheduler: resumes each routine when its wait is over, never after its owner died.
#include <algorithm>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/internal/engine_internals.h"

namespace lp {

// Runs coroutines across frames on behalf of components. A routine that waits records the kind and
// end of its wait in its promise through SuspendFor; ResumeDue and ResumeEndOfFrame read that and
// resume the entries that are ready. The scheduler destroys the handles it holds, and killed
// entries stay in the list, marked dead, until Compact runs outside a pass.
Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void SuspendFor(Routine::Handle handle, WaitKind kind, float seconds) {
  Routine::promise_type& p = handle.promise();
  p.wait = kind;
  const Engine* engine = Engine::Current();
  p.resumeAt = (engine ? engine->Now() : 0.0) + static_cast<double>(seconds);
  p.suspendedFrame = engine ? engine->FrameCount() : 0;
}

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::Add(Routine::Handle handle, Component& owner, std::string name) {
  const RoutineId id = nextId_++;
  // The id is kept beside the pointer because a later component could occupy the same address.
  entries_.push_back({handle, &owner, owner.Id(), std::move(name), id});
  return id;
}

void RoutineScheduler::Resume(Entry& entry) {
  // Copied first, since resuming can move the vector and leave entry dangling.
  const RoutineId id = entry.id;
  Routine::Handle handle = entry.handle;
  entry.running = true;
  handle.resume();
  // The routine may have started others, so the vector may have moved: find it again.
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
  it->running = false;
  // A routine killed during its own run was only marked dead, so its frame is destroyed here.
  if (it->dead || handle.done()) {
    handle.destroy();
    it->handle = {};
    it->dead = true;
  }
}

void RoutineScheduler::ResumeDue(double now, uint64_t frame) {
  ++depth_;
  // Routines added during the pass lie beyond count and wait for a later one.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (e.dead || e.running) continue;
    if (!LookupObject(e.ownerId)) {
      KillEntry(e);
      continue;
    }
    const Routine::promise_type& p = e.handle.promise();
    if (frame <= p.suspendedFrame) continue;  // every wait lasts at least until the next frame
    bool due = false;
    switch (p.wait) {
      case WaitKind::Seconds:
        // The small tolerance absorbs rounding: with resumeAt 2.0, a now of 1.99999995 is already
        // due.
        due = now + 1e-7 >= p.resumeAt;
        break;
      case WaitKind::NextFrame:
        due = true;
        break;
      case WaitKind::Until:
        due = p.until && p.until();
        break;
      case WaitKind::EndOfFrame:
      case WaitKind::None:
        break;
    }
    // Indexed again because the until predicate may have added a routine and moved the vector.
    if (due) Resume(entries_[i]);
  }
  --depth_;
  Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
  ++depth_;
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    // No frame check here, so a wait begun earlier in the same frame can end in it.
    if (e.dead || e.running || e.handle.promise().wait != WaitKind::EndOfFrame) continue;
    if (!LookupObject(e.ownerId)) {
      KillEntry(e);
      continue;
    }
    Resume(e);
  }
  --depth_;
  Compact();
}

void RoutineScheduler::KillEntry(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  if (!e.running && e.handle) {  // a running routine is destroyed once it suspends
    e.handle.destroy();
    e.handle = {};
  }
}

void RoutineScheduler::Kill(RoutineId id) {
  for (Entry& e : entries_)
    if (e.id == id) KillEntry(e);
  Compact();
}

void RoutineScheduler::KillNamed(const Component& owner, std::string_view name) {
  for (Entry& e : entries_)
    if (e.owner == &owner && e.ownerId == owner.Id() && e.name == name) KillEntry(e);
  Compact();
}

void RoutineScheduler::KillAllOf(const Component& owner) {
  for (Entry& e : entries_)
    if (e.owner == &owner && e.ownerId == owner.Id()) KillEntry(e);
  Compact();
}

void RoutineScheduler::Compact() {
  // Erasing during a pass would shift entries under its index, so the outermost pass cleans up
  // when it ends.
  if (depth_ > 0) return;
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.dead && !e.running; }),
                 entries_.end());
}

// Leaves out killed entries that still await removal.
size_t RoutineScheduler::Count() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

}  // namespace lp
