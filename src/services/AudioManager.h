// The game's one sound player: survives scene loads, plays effects only while the sound
// setting ("Audio") is on. Callers test `instance` before use. Its scene object carries two
// audio sources: the first plays music, the second effects.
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
  std::string knock = "hit";  // a board, hand or pit knocks the runner back
  lp::Weak<lp::AudioSource> srcBgm;
  lp::Weak<lp::AudioSource> srcSfx;

  void Awake() override;
  void Start() override;

  // Plays `clip` on the effects source unless the sound setting is off: at once as a one-shot
  // that overlaps earlier ones, or after `delay` seconds (replacing an earlier delayed play).
  void PlaySfx(const std::string& clip, float delay, float volumn);
  void PlayBgm();
  void PauseBgm();
  void Tap();
  void Pick();
  void Tick();
  void Knock();

  // The sound setting: stored "Audio" 0 is off; any other value, or none, is on.
  static bool SoundOn();

 private:
  bool isCopy_ = false;
};

// The UI's tap sound: played when a sound player exists, skipped otherwise.
void PlayTapSound();
// The knock-back thud, the same way.
void PlayKnockSound();
