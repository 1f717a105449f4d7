// The game's one sound player: survives scene loads, plays effects only while the sound
// setting ("Audio") is on. Callers test `instance` before use.
#pragma once

#include <string>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/object.h"

class AudioManager : public lp::Component {
 public:
  static lp::Weak<AudioManager> instance;

  std::string tap = "tap";
  std::string pick = "pick";
  std::string tab = "tab";
  std::string ticking = "ticking";
  std::string knock = "knock";  // a hazard knocks the runner back
  lp::Weak<lp::AudioSource> srcBgm;
  lp::Weak<lp::AudioSource> srcSfx;

  void PlaySfx(const std::string& clip, float delay, float volumn);
  void PlayBgm();
  void PauseBgm();
  void Tap();
  void Pick();
  void Tick();
  void Knock();
};

// The UI's tap sound: played when a sound player exists, skipped otherwise.
void PlayTapSound();
// The knock-back thud, the same way.
void PlayKnockSound();
