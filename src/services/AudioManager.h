// The game's one sound player: survives scene loads, plays effects only while the sound
// setting ("Audio") is on. Callers test `instance` before use. Its scene object carries two
// audio sources: the first plays music, the second effects. The music starts with the first
// touch (a browser lets no page sound before one), follows the sound setting, holds while a
// full-screen ad plays and ducks under every effect.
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
  void Update() override;

  // Plays `clip` on the effects source unless the sound setting is off: at once as a one-shot
  // that overlaps earlier ones, or after `delay` seconds (replacing an earlier delayed play).
  void PlaySfx(const std::string& clip, float delay, float volumn);
  void PlayBgm();
  void PauseBgm();
  void Tap();
  void Pick();
  void Tick();
  void Knock();

  // The sound setting, read as the settings panel reads it (data/SwitchSetting.h).
  static bool SoundOn();

  // The music's share of its own volume while an effect sounds, and how long after one.
  static constexpr float kDuckedMusic = 0.45f;
  static constexpr float kDuckHold = 0.25f;
  bool MusicStarted() const { return musicStarted_; }
  float MusicGain() const { return musicGain_; }

 private:
  void FollowMusic();
  void DuckMusic();

  bool isCopy_ = false;
  bool musicStarted_ = false;  // a touch has come: the music may play
  bool musicPlaying_ = false;
  bool musicEverPlayed_ = false;
  float musicVolume_ = 1;  // the music source's own volume, as the scene set it
  float musicGain_ = 1;
  float sinceEffect_ = 1e9f;  // seconds since the last effect
};

// The clips of the game's moments (sounds/<name>.wav, made by tools/make_sounds.py).
namespace Sound {
inline constexpr const char* kPick = "pick";      // a loose lip joins the chain
inline constexpr const char* kGate = "gate";      // a member passes a food gate
inline constexpr const char* kGood = "good";      // good water
inline constexpr const char* kBad = "bad";        // bad water
inline constexpr const char* kBoard = "hit";      // a board knocks the chain back (Knock)
inline constexpr const char* kKnife = "cut";      // a knife cuts it
inline constexpr const char* kHand = "grab";      // a hand takes a member
inline constexpr const char* kPit = "fall";       // a member drops down a pit
inline constexpr const char* kLost = "lose";      // one member leaves the chain
inline constexpr const char* kFinish = "finish";  // the chain reaches the finish
inline constexpr const char* kCatch = "catch";    // a finish box catches a lip
inline constexpr const char* kCube = "cube";      // the climb passes a cube
inline constexpr const char* kCoin = "coin";      // a coin lands on the money counter
inline constexpr const char* kWin = "win";
inline constexpr const char* kFail = "fail";
}  // namespace Sound

// Plays one of the clips above when a sound player exists (and the setting allows).
void PlayGameSound(const char* clip);

// The UI's tap sound: played when a sound player exists, skipped otherwise.
void PlayTapSound();
// The knock-back thud, the same way.
void PlayKnockSound();
