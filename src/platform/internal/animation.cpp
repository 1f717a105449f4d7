// Animator trigger bookkeeping and particle bursts.
#include "platform/animation.h"

#include "platform/game_time.h"

namespace lp {

// Tracks an animator's current state and a particle system's playing flag, both timed by the game
// clock. SetTrigger counts and records the trigger, then plays the state of the same name, even if
// that state is already running.
void Animator::Awake() {
  state_ = initialState;
  enteredAt_ = Time::Now();
}

void Animator::SetTrigger(std::string_view trigger) {
  ++counts_[std::string(trigger)];
  history_.emplace_back(trigger);
  Play(trigger);
}

void Animator::ResetTrigger(std::string_view /*trigger*/) {}

void Animator::Play(std::string_view state) {
  if (state_ == state) return;  // a trigger fired every frame keeps its state running
  state_ = std::string(state);
  enteredAt_ = Time::Now();
}

double Animator::StateTime() const { return Time::Now() - enteredAt_; }

int Animator::TriggerCount(std::string_view trigger) const {
  auto it = counts_.find(trigger);
  return it == counts_.end() ? 0 : it->second;
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  playing_ = true;
  ++playCount_;
  startedAt_ = Time::Now();
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Update() {
  // Started at 2 s with a duration of 1.5, it ends on the first Update at or after 3.5 s; a
  // looping system runs until Stop.
  if (playing_ && !loop && Time::Now() - startedAt_ >= duration) playing_ = false;
}

}  // namespace lp
