// Tweens, sequences and the manager that advances them once per frame.
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/internal/engine_internals.h"
#include "platform/random.h"
#include "platform/transform.h"

namespace lp {

namespace {
constexpr float kPi = 3.14159265358979f;

TweenManager& Manager() { return Engine::Get().Internal().tweens; }

// Float frame times do not add up exactly (60 x 1/60 s is a hair under 1 s); a tween this close
// to its end finishes now rather than one frame late.
constexpr float kEndSlack = 1e-5f;
}  // namespace

// Clamps both ends before the switch, so a tween starts on exactly 0 and lands on exactly 1
// whatever the curve. OutElastic needs this: its formula still gives about 1.0005 near t = 1.
float ApplyEase(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::OutQuint:
      return 1 - std::pow(1 - t, 5.0f);
    case Ease::OutElastic: {
      // The quarter-period shift makes the curve start at 0: at t = 0 the sine is sin(-pi/2) = -1,
      // plus 1. It then overshoots, about 1.35 at t = 0.15, so Apply must accept values above 1.
      const float period = 0.3f;
      return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * (2 * kPi) / period) + 1;
    }
    case Ease::InQuad:
      return t * t;
    // Both halves meet at 0.5 for t = 0.5; t = 0.75 gives 1 - 2 * 0.0625 = 0.875.
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::OutCubic:
      return 1 - (1 - t) * (1 - t) * (1 - t);
  }
  return t;
}

// ---- Tween ----

Tween::Tween(float duration, Weak<Object> link)
    : duration_(std::max(0.0f, duration)), link_(link), hasLink_(link.IsSet()) {
  // Without an engine there is no manager to number the tween. Id 0 then means "not findable", and
  // Find never matches it.
  id_ = Engine::Current() ? Manager().NextId() : 0;
}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

Tween& Tween::SetLink(Weak<Object> link) {
  link_ = link;
  hasLink_ = link.IsSet();
  return *this;
}

// hasLink_ tells a tween that was never linked, which counts as alive, from one whose object has
// gone; link_.Get() alone would be null for both.
bool Tween::LinkAlive() const { return !hasLink_ || link_.Get() != nullptr; }

void Tween::Complete(float leftover) {
  // Set before the callback runs, so a handle to this tween used inside the callback already finds
  // nothing.
  killed_ = true;  // finished: the manager drops it
  if (onComplete_ && LinkAlive()) {
    auto callback = std::move(onComplete_);
    Manager().RunHandingOn(leftover, callback);
  }
}

Tween* Tween::Find(TweenId id) { return id != 0 && id == id_ && !killed_ ? this : nullptr; }

// `dt` goes in as the time to advance and comes back as the part not used. With duration 0.5 and
// elapsed 0.48, a step of 0.03 finishes the tween and returns 0.01 in `dt`.
bool Tween::Step(float& dt) {
  if (killed_) return false;
  // Begin waits for the first step, so a tween late in a sequence reads its start value after the
  // earlier steps have moved the object.
  if (!begun_) {
    begun_ = true;
    Begin();
  }
  elapsed_ += dt;
  // A zero duration ends here on its first step, which also keeps the division below from dividing
  // by zero.
  if (elapsed_ + kEndSlack >= duration_) {
    const float leftover = std::max(0.0f, elapsed_ - duration_);
    elapsed_ = duration_;
    Apply(1.0f);
    Complete(leftover);
    dt = leftover;
    return false;
  }
  Apply(ApplyEase(ease_, elapsed_ / duration_));
  dt = 0;
  return true;
}

// ---- Sequence ----

Sequence::Sequence() : Tween(0, {}) {}

// Takes the tween out of the manager's list, so it must still be there; the handles check that
// with Adoptable first. upper_bound places it after items with the same start, so equal starts run
// in the order they were added.
Sequence::Item& Sequence::Add(float start, Tween& tween) {
  std::unique_ptr<Tween> owned = Manager().Release(tween);
  duration_ = std::max(duration_, start + owned->Duration());
  Item item{start, std::move(owned), nullptr};
  auto at = std::upper_bound(items_.begin(), items_.end(), start,
                             [](float s, const Item& i) { return s < i.start; });
  return *items_.insert(at, std::move(item));
}

Sequence& Sequence::Append(Tween& tween) {
  // Saved before Add grows duration_, so a following Join starts beside this tween. Appending 1 s
  // to a 2 s sequence starts it at 2 and ends it at 3; a Join then starts at 2 too.
  lastStart_ = duration_;
  Add(duration_, tween);
  return *this;
}

Sequence& Sequence::Join(Tween& tween) {
  Add(lastStart_, tween);
  return *this;
}

Sequence& Sequence::Insert(float at, Tween& tween) {
  // lastStart_ stays as it was, so a later Join still lines up with the last appended item, not
  // with this one.
  Add(std::max(0.0f, at), tween);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // A Join after an interval starts together with the interval, not after it.
  lastStart_ = duration_;
  duration_ += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  lastStart_ = duration_;
  // push_back keeps the list sorted, because no item starts later than duration_. The callback
  // takes no time of its own, so the next Append starts at the same moment.
  items_.push_back({duration_, nullptr, std::move(callback)});
  return *this;
}

bool Sequence::LinkAlive() const {
  if (!Tween::LinkAlive()) return false;
  // Unlinked sequences live as long as the objects their coming tweens animate; a finished
  // step's object may go.
  for (const Item& item : items_)
    if (item.tween && !item.done && !item.tween->LinkAlive()) return false;
  return true;
}

// Also searches unfinished steps, nested sequences included, so a handle to a tween keeps working
// after a sequence has taken it over.
Tween* Sequence::Find(TweenId id) {
  if (Tween* self = Tween::Find(id)) return self;
  if (killed_) return nullptr;
  for (Item& item : items_)
    if (item.tween && !item.done)
      if (Tween* step = item.tween->Find(id)) return step;
  return nullptr;
}

bool Sequence::Step(float& dt) {
  if (killed_) return false;
  begun_ = true;
  // Time is measured from the start of the sequence, and each item works out its own share of the
  // frame from it.
  const float target = elapsed_ + dt;
  for (Item& item : items_) {
    if (item.done || item.start > target + kEndSlack) continue;
    if (item.callback) {
      // Marked before the call, so the item already counts as spent while its callback runs.
      item.done = true;
      // A callback due at 1.0 in a frame reaching 1.02 hands 0.02 s to the tweens it starts. The
      // slack above can make this a hair negative, which RunHandingOn treats as nothing left.
      Manager().RunHandingOn(target - item.start, item.callback);
      continue;
    }
    // A tween starting mid-frame gets only the time after its start: with start 1 and target 1.03
    // its first step is 0.03, not the whole frame.
    float step = std::max(0.0f, (target - item.start) - item.tween->Elapsed());
    // A step that was killed returns false as well, so it counts as done and does not hold up the
    // sequence.
    if (!item.tween->Step(step)) item.done = true;
  }
  elapsed_ = std::min(target, duration_);
  const bool allDone =
      std::all_of(items_.begin(), items_.end(), [](const Item& i) { return i.done; });
  // Both tests are needed. A trailing interval leaves all items done before the time is up, and
  // rounding can leave a step unfinished when it is; the sequence then tries again next frame.
  if (target + kEndSlack >= duration_ && allDone) {
    const float leftover = std::max(0.0f, target - duration_);
    Complete(leftover);
    dt = leftover;
    return false;
  }
  dt = 0;
  return true;
}

// ---- manager ----

Tween& TweenManager::Adopt(std::unique_ptr<Tween> tween) {
  // The reference stays good when the list grows, since the list holds pointers and the tween
  // itself does not move.
  Tween& t = *tween;
  tweens_.push_back(std::move(tween));
  return t;
}

// Runs the callback and credits the tweens it started with the rest of the frame, so chained
// tweens don't lose a fraction of a frame at each link. The credit is only recorded here; Advance
// spends it.
void TweenManager::RunHandingOn(float leftover, const std::function<void()>& callback) {
  const TweenId firstNew = nextId_;
  callback();
  if (leftover <= 0) return;
  // Tweens started by the callback are the ones with newer ids still in the list (those it put
  // into a sequence belong to the sequence, which has a newer id itself). A callback that ran
  // inside an inner one's has already given its own tweens their (smaller) head start.
  for (const auto& t : tweens_) {
    if (!t || t->Id() < firstNew || t->Killed()) continue;
    const bool given = std::any_of(headStarts_.begin(), headStarts_.end(),
                                   [&](const auto& h) { return h.first == t.get(); });
    if (!given) headStarts_.push_back({t.get(), leftover});
  }
}

// Newest first: a tween is mostly set up right after it is made, at the back of the list.
Tween* TweenManager::Find(TweenId id) {
  for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it)
    if (const auto& t = *it; t && !t->Killed())
      if (Tween* found = t->Find(id)) return found;
  return nullptr;
}

// Unlike Find, does not look inside sequences. That is how Adoptable tells a tween that is still
// free from one already taken.
Tween* TweenManager::FindManaged(TweenId id) {
  for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it)
    if (const auto& t = *it; t && !t->Killed() && t->Id() == id) return t.get();
  return nullptr;
}

std::unique_ptr<Tween> TweenManager::Release(Tween& tween) {
  for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it) {
    if (it->get() != &tween) continue;
    std::unique_ptr<Tween> owned = std::move(*it);
    // The sequence will step this tween from now on, so a credit left here would advance it a
    // second time.
    headStarts_.erase(std::remove_if(headStarts_.begin(), headStarts_.end(),
                                     [&](const auto& h) { return h.first == &tween; }),
                      headStarts_.end());
    // Advance walks the list by index, so during a pass the slot stays behind as null and is swept
    // at the end; erasing it would shift the rest and skip a tween. base() points one past a
    // reverse iterator's element, hence the next().
    if (!advancing_) tweens_.erase(std::next(it).base());
    return owned;
  }
  // Not managed (already in a sequence): an error in the calling code.
  assert(false && "tween added to a sequence twice");
  return nullptr;
}

void TweenManager::Advance(float dt) {
  advancing_ = true;
  headStarts_.clear();  // tweens made before this pass get the whole frame instead
  // Fixed up front: tweens added by callbacks during the pass get their head start below, not a
  // full frame. Indexing also survives the list reallocating as they are added.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    Tween* t = tweens_[i].get();
    if (!t || t->Killed()) continue;
    if (!t->LinkAlive()) {
      t->Kill();
      continue;
    }
    // A fresh copy for each tween, because Step overwrites it with the unused time.
    float step = dt;
    t->Step(step);
  }
  // Tweens started by completion callbacks catch up on the time left after their predecessor.
  while (!headStarts_.empty()) {
    // Moved out first, because a tween that finishes while catching up can run a callback that
    // records new credits. Those go into the emptied list and are handled on the next round.
    auto pending = std::move(headStarts_);
    headStarts_.clear();
    for (auto& [t, credit] : pending) {
      if (t->Killed() || !t->LinkAlive()) continue;
      float step = credit;
      t->Step(step);
    }
  }
  advancing_ = false;
  // Finished tweens in the list are freed here and not earlier, so a tween is not destroyed while
  // its own Step or callback is still running.
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [](const std::unique_ptr<Tween>& t) { return !t || t->Killed(); }),
                tweens_.end());
}

// Counts a sequence as one, however many steps it holds.
size_t TweenManager::Count() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                           [](const auto& t) { return t && !t->Killed(); }));
}

// Leaves the list itself unchanged, so calling this from a callback does not disturb a running
// Advance.
void TweenManager::KillLinkedTo(ObjectId link) {
  for (auto& t : tweens_)
    if (t && t->LinkId() == link) t->Kill();
}

// ---- concrete tweens ----

namespace {

// Blends from the value read at Begin to a fixed target. The getter is not asked again, so a
// change made to the property by other code is overwritten at the next Apply.
template <class V>
class ValueTween final : public Tween {
 public:
  ValueTween(float duration, Weak<Object> link, std::function<V()> get,
             std::function<void(const V&)> set, V to)
      : Tween(duration, link), get_(std::move(get)), set_(std::move(set)), to_(to) {}

 protected:
  void Begin() override { from_ = get_(); }
  void Apply(float e) override { set_(Mix(from_, to_, e)); }

 private:
  // `t` may pass 1 with OutElastic, and the plain formula then overshoots: 0 to 10 at 1.35 gives
  // 13.5.
  static V Mix(const V& a, const V& b, float t) {
    if constexpr (std::is_same_v<V, glm::quat>)
      return glm::slerp(a, b, t);
    else if constexpr (std::is_same_v<V, Color>)
      return Lerp(a, b, t);
    else
      return a + (b - a) * t;
  }
  std::function<V()> get_;
  std::function<void(const V&)> set_;
  V to_;
  V from_{};
};

template <class V>
TweenHandle MakeValue(float duration, Weak<Object> link, std::function<V()> get,
                      std::function<void(const V&)> set, V to) {
  return Manager()
      .Adopt(std::make_unique<ValueTween<V>>(duration, link, std::move(get), std::move(set), to))
      .Handle();
}

// Moves along a path of offsets that starts and ends at zero, so the object finishes where it
// began. With vibrato 4 there are 6 points and 5 equal segments.
class ShakeTween final : public Tween {
 public:
  ShakeTween(Transform& t, float duration, float strength, int vibrato, float randomness,
             bool fadeOut)
      : Tween(duration, &t.Owner()),
        transform_(t),
        strength_(strength),
        vibrato_(std::max(1, vibrato)),
        randomness_(randomness),
        fadeOut_(fadeOut) {
    ease_ = Ease::Linear;
  }

 protected:
  void Begin() override {
    origin_ = transform_.LocalPosition();
    points_.assign(1, glm::vec3(0.0f));
    glm::vec3 direction = RandomDirection();
    for (int i = 0; i < vibrato_; ++i) {
      // With vibrato 4 the jumps shrink to 1, 0.75, 0.5 and 0.25 of the strength.
      const float fade = fadeOut_ ? 1.0f - static_cast<float>(i) / static_cast<float>(vibrato_) : 1;
      points_.push_back(direction * strength_ * fade);
      // Each jump heads back across the origin, turned by up to `randomness` degrees.
      direction = Turn(-direction, Random::Range(-randomness_, randomness_));
    }
    points_.push_back(glm::vec3(0.0f));
  }
  void Apply(float e) override {
    const float segments = static_cast<float>(points_.size() - 1);
    const float position = e * segments;
    // At e = 1 the position equals the segment count, whose next point would be past the end. The
    // cap picks the last segment with local = 1, which lands on the closing zero.
    const size_t index = std::min(points_.size() - 2, static_cast<size_t>(position));
    const float local = position - static_cast<float>(index);
    transform_.SetLocalPosition(origin_ + points_[index] +
                                (points_[index + 1] - points_[index]) * local);
  }

 private:
  // Built from two angles, so its length is 1 and strength_ alone sets how far a jump goes.
  static glm::vec3 RandomDirection() {
    const float yaw = Random::Range(0.0f, 2 * kPi);
    const float pitch = Random::Range(-kPi / 2, kPi / 2);
    return {std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
  }
  static glm::vec3 Turn(const glm::vec3& v, float degrees) {
    // The cross product gives an axis at right angles to `v`, so the turn is the full angle asked
    // for. If the random direction is nearly parallel to `v`, there is no usable axis and `v` is
    // kept.
    glm::vec3 axis = glm::cross(v, RandomDirection());
    if (glm::length(axis) < 1e-4f) return v;
    return glm::angleAxis(degrees * kPi / 180.0f, glm::normalize(axis)) * v;
  }

  Transform& transform_;
  float strength_;
  int vibrato_;
  float randomness_;
  bool fadeOut_;
  glm::vec3 origin_{0.0f};
  std::vector<glm::vec3> points_;
};

}  // namespace

namespace Tweens {

// The lambdas hold a plain reference to the transform. The link to its owner protects them:
// Advance checks it before each step. The target is in world space and is converted on every step,
// so it holds even if the parent moves.
TweenHandle Move(Transform& t, const glm::vec3& to, float duration) {
  return MakeValue<glm::vec3>(
      duration, &t.Owner(), [&t] { return t.Position(); },
      [&t](const glm::vec3& v) { t.SetPosition(v); }, to);
}

TweenHandle LocalMove(Transform& t, const glm::vec3& to, float duration) {
  return MakeValue<glm::vec3>(
      duration, &t.Owner(), [&t] { return t.LocalPosition(); },
      [&t](const glm::vec3& v) { t.SetLocalPosition(v); }, to);
}

namespace {
// Reads the whole position again on each step and replaces one component, so tweens on different
// axes can run together on one transform.
TweenHandle MoveAxis(Transform& t, int axis, float to, float duration) {
  return MakeValue<float>(
      duration, &t.Owner(), [&t, axis] { return t.Position()[axis]; },
      [&t, axis](const float& v) {
        glm::vec3 p = t.Position();
        p[axis] = v;
        t.SetPosition(p);
      },
      to);
}
}  // namespace

TweenHandle MoveX(Transform& t, float to, float duration) { return MoveAxis(t, 0, to, duration); }
TweenHandle MoveY(Transform& t, float to, float duration) { return MoveAxis(t, 1, to, duration); }
TweenHandle MoveZ(Transform& t, float to, float duration) { return MoveAxis(t, 2, to, duration); }

// slerp takes the shorter way round: from 0 to 270 degrees about one axis turns 90 degrees
// backwards, and a target of 360 does not spin at all.
TweenHandle Rotate(Transform& t, const glm::vec3& eulerDegrees, float duration) {
  return MakeValue<glm::quat>(
      duration, &t.Owner(), [&t] { return t.Rotation(); },
      [&t](const glm::quat& q) { t.SetRotation(q); }, QuatFromEuler(eulerDegrees));
}

TweenHandle LocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration) {
  return MakeValue<glm::quat>(
      duration, &t.Owner(), [&t] { return t.LocalRotation(); },
      [&t](const glm::quat& q) { t.SetLocalRotation(q); }, QuatFromEuler(eulerDegrees));
}

TweenHandle Scale(Transform& t, const glm::vec3& to, float duration) {
  return MakeValue<glm::vec3>(
      duration, &t.Owner(), [&t] { return t.LocalScale(); },
      [&t](const glm::vec3& v) { t.SetLocalScale(v); }, to);
}

TweenHandle Scale(Transform& t, float uniform, float duration) {
  return Scale(t, glm::vec3(uniform), duration);
}

TweenHandle ShakePosition(Transform& t, float duration, float strength, int vibrato,
                          float randomness, bool fadeOut) {
  return Manager()
      .Adopt(std::make_unique<ShakeTween>(t, duration, strength, vibrato, randomness, fadeOut))
      .Handle();
}

// Once the link is dead, Advance kills the tween before using either function again. With an unset
// link nothing stops it early, so whatever they capture must outlive the tween.
TweenHandle Float(Weak<Object> link, std::function<float()> get, std::function<void(float)> set,
                  float to, float duration) {
  return MakeValue<float>(
      duration, link, std::move(get), [set = std::move(set)](const float& v) { set(v); }, to);
}

TweenHandle ColorTo(Weak<Object> link, std::function<Color()> get, std::function<void(Color)> set,
                    const Color& to, float duration) {
  return MakeValue<Color>(
      duration, link, std::move(get), [set = std::move(set)](const Color& c) { set(c); }, to);
}

TweenHandle MaterialColor(Weak<Object> link, const MaterialPtr& material, std::string_view property,
                          const Color& to, float duration) {
  // An owned copy, because the lambdas run long after the caller's string_view may have gone.
  std::string name(property);
  return MakeValue<Color>(
      duration, link, [material, name] { return material->GetColor(name); },
      [material, name](const Color& c) { material->SetColor(name, c); }, to);
}

TweenHandle MaterialFloat(Weak<Object> link, const MaterialPtr& material, std::string_view property,
                          float to, float duration) {
  std::string name(property);
  return MakeValue<float>(
      duration, link, [material, name] { return material->GetFloat(name); },
      [material, name](const float& v) { material->SetFloat(name, v); }, to);
}

// Fill the sequence before the next Advance: an empty one has no duration and no unfinished items,
// so its first step completes it.
SequenceHandle NewSequence() {
  return SequenceHandle(Manager().Adopt(std::make_unique<Sequence>()).Id());
}

void KillTweensOf(const Object& link) { Manager().KillLinkedTo(link.Id()); }

size_t ActiveCount() { return Manager().Count(); }

}  // namespace Tweens
}  // namespace lp
