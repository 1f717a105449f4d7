// Animators with named triggers and particle effects that play and stop. Both only keep state:
// the renderer (or a pose component) reads it; tests read it to see what was asked for.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/component.h"

namespace lp {

class Animator final : public Component {
 public:
  // Fires a named trigger ("run", "endf", ...); the state machine moves to that state.
  void SetTrigger(std::string_view trigger);
  // Does nothing: triggers here fire at once and are never left pending, so there is nothing
  // to clear. Kept so content written for a queued-trigger animator still calls through.
  void ResetTrigger(std::string_view trigger);
  void Play(std::string_view state);
  const std::string& CurrentState() const { return state_; }
  double StateTime() const;                          // game seconds since the state was entered
  int TriggerCount(std::string_view trigger) const;  // how often it was fired
  const std::vector<std::string>& History() const { return history_; }

  std::string initialState = "idle";
  void Awake() override;

 private:
  std::string state_;
  double enteredAt_ = 0;
  std::vector<std::string> history_;
  std::map<std::string, int, std::less<>> counts_;
};

class ParticleSystem final : public Component {
 public:
  bool playOnAwake = false;
  float duration = 1;   // seconds of one burst
  int burstCount = 12;  // particles per burst
  float startSpeed = 3;
  float startSize = 0.2f;
  Color startColor = Color::White();
  bool loop = false;

  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  int PlayCount() const { return playCount_; }
  double StartedAt() const { return startedAt_; }

  void Awake() override;
  void Update() override;

 private:
  bool playing_ = false;
  int playCount_ = 0;
  double startedAt_ = 0;
};

}  // namespace lp
