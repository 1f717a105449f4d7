// Tweens: values animated over time with an ease and a completion callback, bound to the object
// they animate (a tween whose object is gone ends silently, without its callback).
// Tweens advance once per frame in the order they were started, so when two drive the same
// property the later one decides. A finished tween hands its leftover time to whatever its
// completion callback starts, and a sequence hands it to its next step, so chains never drift.
//   Tweens::MoveZ(t, z0 - 4, 1).SetEase(Ease::OutQuint);
//   SequenceHandle s = Tweens::NewSequence();
//   s.Append(Tweens::MoveZ(t, z0 - 4, 1)).Append(Tweens::MoveZ(t, z0, 1)).AppendCallback([] {...});
//   TweenHandle pop = Tweens::Scale(t, 1.2f, 0.2f);   // kept for later
//   pop.Kill();                                        // safe even once it has ended
//
// Ownership: the tween manager owns every tween it starts; the factories hand out handles, by
// id, never the tween itself. Ids are never reused, so a handle kept past its tween's end can
// only find nothing: every call on it is then a no-op. Append, Join and Insert hand the tween
// over to the sequence, which owns it from then on (a tween goes into one sequence, once). A
// sequence with a link dies with that object; one without a link lives until its last step is
// done, or until the object of a step still to run is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/material.h"
#include "platform/object.h"

namespace lp {

class Transform;

enum class Ease { Linear, OutQuad, OutSine, OutQuint, OutElastic, InQuad, InOutQuad, OutCubic };
float ApplyEase(Ease ease, float t);  // t in [0, 1]; 0 maps to 0 and 1 to 1

using TweenId = uint32_t;  // 0 means none

class Sequence;
class Tween;

// A tween by id: safe to keep and to use after the tween has ended, when IsAlive() is false and
// every other call does nothing. The default handle is no tween.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(TweenId id) : id_(id) {}
  TweenId Id() const { return id_; }
  bool IsAlive() const;  // started, or waiting in a sequence, and neither finished nor killed
  void Kill() const;     // stops it where it is, without its callback
  explicit operator bool() const { return IsAlive(); }

  // Setting the tween up; each returns the handle for the next.
  const TweenHandle& SetEase(Ease ease) const;                          // default Ease::OutQuad
  const TweenHandle& OnComplete(std::function<void()> callback) const;  // once, if the link lives
  const TweenHandle& SetLink(Weak<Object> link) const;  // the tween dies with this object

 protected:
  Tween* Live() const;  // the tween, or null once it has ended

 private:
  TweenId id_ = 0;
};

// A sequence by id, for adding its steps; like TweenHandle, a no-op once the sequence has ended.
class SequenceHandle : public TweenHandle {
 public:
  using TweenHandle::TweenHandle;
  // Each takes the tween over from the manager; a tween already ended or in a sequence is left
  // alone, with an error in the log.
  const SequenceHandle& Append(const TweenHandle& tween) const;  // after everything so far
  const SequenceHandle& Join(const TweenHandle& tween) const;    // at the start of the last item
  const SequenceHandle& Insert(float at, const TweenHandle& tween) const;
  const SequenceHandle& AppendInterval(float seconds) const;
  const SequenceHandle& AppendCallback(std::function<void()> callback) const;

  const SequenceHandle& SetEase(Ease ease) const;
  const SequenceHandle& OnComplete(std::function<void()> callback) const;
  const SequenceHandle& SetLink(Weak<Object> link) const;

 private:
  Sequence* LiveSequence() const;
};

class Tween {
 public:
  Tween(float duration, Weak<Object> link);
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& SetEase(Ease ease);                          // default Ease::OutQuad
  Tween& OnComplete(std::function<void()> callback);  // runs once, if the link is alive
  Tween& SetLink(Weak<Object> link);                  // the tween dies with this object
  TweenId Id() const { return id_; }
  TweenHandle Handle() const { return TweenHandle(id_); }
  ObjectId LinkId() const { return link_.Id(); }
  float Duration() const { return duration_; }
  float Elapsed() const { return elapsed_; }

  // Advances by dt seconds. Returns false once finished; dt then holds the unused time.
  virtual bool Step(float& dt);
  // False when the object it animates is gone.
  virtual bool LinkAlive() const;
  void Kill() { killed_ = true; }  // stops it where it is, without its callback
  bool Killed() const { return killed_; }
  // This tween, or the live step of it with that id; null otherwise.
  virtual Tween* Find(TweenId id);

 protected:
  virtual void Begin() {}  // reads start values; runs at the tween's first step
  virtual void Apply(float /*eased*/) {}
  // Ends the tween and runs its callback; tweens the callback starts begin with `leftover`
  // seconds already run, so a chain of callbacks keeps exact time.
  void Complete(float leftover);

  float duration_;
  float elapsed_ = 0;
  Ease ease_ = Ease::OutQuad;
  bool begun_ = false;
  bool killed_ = false;

 private:
  Weak<Object> link_;
  bool hasLink_ = false;
  std::function<void()> onComplete_;
  TweenId id_;
};

// A timeline of tweens, intervals and callbacks.
class Sequence final : public Tween {
 public:
  Sequence();
  Sequence& Append(Tween& tween);  // after everything so far
  Sequence& Join(Tween& tween);    // at the start of the last appended item
  Sequence& Insert(float at, Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);

  bool Step(float& dt) override;
  bool LinkAlive() const override;
  Tween* Find(TweenId id) override;

 private:
  struct Item {
    float start;
    std::unique_ptr<Tween> tween;    // null for a callback
    std::function<void()> callback;  // null for a tween
    bool done = false;
  };
  Item& Add(float start, Tween& tween);

  std::vector<Item> items_;
  float lastStart_ = 0;
};

namespace Tweens {
// Transform tweens; start values are read when the tween begins (for a sequence step: when that
// step is reached).
TweenHandle Move(Transform& t, const glm::vec3& to, float duration);  // world position
TweenHandle LocalMove(Transform& t, const glm::vec3& to, float duration);
TweenHandle MoveX(Transform& t, float to, float duration);  // one world axis
TweenHandle MoveY(Transform& t, float to, float duration);
TweenHandle MoveZ(Transform& t, float to, float duration);
TweenHandle Rotate(Transform& t, const glm::vec3& eulerDegrees,
                   float duration);  // world, shortest way
TweenHandle LocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration);
TweenHandle Scale(Transform& t, const glm::vec3& to, float duration);  // local scale
TweenHandle Scale(Transform& t, float uniform, float duration);
// Jumps `vibrato` times to random local offsets of up to `strength` (directions spread by
// `randomness` degrees), ending where it started; fades the strength out when asked.
TweenHandle ShakePosition(Transform& t, float duration, float strength, int vibrato,
                          float randomness, bool fadeOut = false);
// Free values, bound to `link` for their lifetime.
TweenHandle Float(Weak<Object> link, std::function<float()> get, std::function<void(float)> set,
                  float to, float duration);
TweenHandle ColorTo(Weak<Object> link, std::function<Color()> get, std::function<void(Color)> set,
                    const Color& to, float duration);
TweenHandle MaterialColor(Weak<Object> link, const MaterialPtr& material, std::string_view property,
                          const Color& to, float duration);
TweenHandle MaterialFloat(Weak<Object> link, const MaterialPtr& material, std::string_view property,
                          float to, float duration);
SequenceHandle NewSequence();
// Stops every tween bound to the object, without callbacks.
void KillTweensOf(const Object& link);
size_t ActiveCount();  // tweens started and not yet finished
}  // namespace Tweens

}  // namespace lp
