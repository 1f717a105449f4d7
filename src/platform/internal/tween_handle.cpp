// Handles: what the tween factories hand out. Every call looks its tween up by id, so a handle
// kept past the end finds nothing and does nothing.
#include <string>

#include "platform/engine.h"
#include "platform/internal/engine_internals.h"
#include "platform/log.h"
#include "platform/tween.h"

namespace lp {

namespace {

TweenManager& Manager() { return Engine::Get().Internal().tweens; }

// The tween a sequence may take over: alive and still the manager's own.
Tween* Adoptable(const TweenHandle& tween) {
  if (!Engine::Current()) return nullptr;
  Tween* found = Manager().FindManaged(tween.Id());
  if (!found)
    Debug::LogError("tween " + std::to_string(tween.Id()) +
                    " not added to a sequence: it has ended or is in one already");
  return found;
}

}  // namespace

bool TweenHandle::IsAlive() const {
  return id_ != 0 && Engine::Current() && Manager().Find(id_) != nullptr;
}

void TweenHandle::Kill() const {
  if (Tween* tween = Live()) tween->Kill();
}

Tween* TweenHandle::Live() const {
  return id_ != 0 && Engine::Current() ? Manager().Find(id_) : nullptr;
}

const TweenHandle& TweenHandle::SetEase(Ease ease) const {
  if (Tween* tween = Live()) tween->SetEase(ease);
  return *this;
}

const TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) const {
  if (Tween* tween = Live()) tween->OnComplete(std::move(callback));
  return *this;
}

const TweenHandle& TweenHandle::SetLink(Weak<Object> link) const {
  if (Tween* tween = Live()) tween->SetLink(link);
  return *this;
}

// ---- SequenceHandle ----

Sequence* SequenceHandle::LiveSequence() const {
  // Only NewSequence makes these handles, so the tween they name is a sequence.
  return static_cast<Sequence*>(Live());
}

const SequenceHandle& SequenceHandle::Append(const TweenHandle& tween) const {
  if (Sequence* s = LiveSequence())
    if (Tween* t = Adoptable(tween)) s->Append(*t);
  return *this;
}

const SequenceHandle& SequenceHandle::Join(const TweenHandle& tween) const {
  if (Sequence* s = LiveSequence())
    if (Tween* t = Adoptable(tween)) s->Join(*t);
  return *this;
}

const SequenceHandle& SequenceHandle::Insert(float at, const TweenHandle& tween) const {
  if (Sequence* s = LiveSequence())
    if (Tween* t = Adoptable(tween)) s->Insert(at, *t);
  return *this;
}

const SequenceHandle& SequenceHandle::AppendInterval(float seconds) const {
  if (Sequence* s = LiveSequence()) s->AppendInterval(seconds);
  return *this;
}

const SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> callback) const {
  if (Sequence* s = LiveSequence()) s->AppendCallback(std::move(callback));
  return *this;
}

const SequenceHandle& SequenceHandle::SetEase(Ease ease) const {
  TweenHandle::SetEase(ease);
  return *this;
}

const SequenceHandle& SequenceHandle::OnComplete(std::function<void()> callback) const {
  TweenHandle::OnComplete(std::move(callback));
  return *this;
}

const SequenceHandle& SequenceHandle::SetLink(Weak<Object> link) const {
  TweenHandle::SetLink(link);
  return *this;
}

}  // namespace lp
