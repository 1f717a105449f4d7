/*
 * Plays the music and the effects through two audio sources on its scene object, which Start looks
 * up in order. On each Update FollowMusic compares whether the music should sound with whether it
 * does, and DuckMusic then moves its volume. PlaySfx drives the ducking by setting sinceEffect_
 * back to zero. A source that was not found makes the calls that need it do nothing.
 */
#include "services/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "core/G.h"
#include "data/SwitchSetting.h"
#include "platform/engine.h"
#include "platform/game_time.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "services/AdsManager.h"

lp::Weak<AudioManager> AudioManager::instance;

void AudioManager::Awake() {
  if (!instance) {
    instance = this;
  } else if (instance.Get() != this) {
    isCopy_ = true;
    lp::Destroy(&Owner());
  }
}

void AudioManager::Start() {
  if (isCopy_) return;
  const std::vector<lp::AudioSource*> sources = Owner().GetComponents<lp::AudioSource>();
  if (sources.size() < 2)
    lp::Debug::LogError("AudioManager on '" + Owner().Name() + "' needs two audio sources, has " +
                        std::to_string(sources.size()) + "; the missing ones stay silent");
  if (!sources.empty()) srcBgm = sources[0];
  if (sources.size() > 1) srcSfx = sources[1];
  // The scene's volume is kept as the base, because ducking overwrites the source's volume with
  // base times gain.
  if (lp::AudioSource* bgm = srcBgm.Get()) musicVolume_ = bgm->volume;
  lp::Engine::Get().DontDestroyOnLoad(&Owner());
}

void AudioManager::Update() {
  if (isCopy_) return;
  if (!musicStarted_ && (lp::Input::TouchCount() > 0 || lp::Input::GetMouseButtonDown(0)))
    musicStarted_ = true;
  sinceEffect_ += lp::Time::DeltaTime();
  FollowMusic();
  DuckMusic();
}

// Plays, holds or resumes the music as the touch, the setting and the ads allow.
void AudioManager::FollowMusic() {
  lp::AudioSource* bgm = srcBgm.Get();
  if (!bgm) return;
  const AdsManager* ads = AdsManager::Instance.Get();
  const bool wanted = musicStarted_ && SoundOn() && !(ads && ads->AdOnScreen());
  // Acts only on a change, so the source is not paused or started anew on every frame.
  if (wanted == musicPlaying_) return;
  musicPlaying_ = wanted;
  if (!wanted) {
    bgm->Pause();
  } else if (musicEverPlayed_) {
    // UnPause continues where the music was held; Play is for the very first start.
    bgm->UnPause();
  } else {
    musicEverPlayed_ = true;
    bgm->Play();
  }
}

// Down quickly when an effect starts, back up slowly after, so the effect reads over the loop.
void AudioManager::DuckMusic() {
  lp::AudioSource* bgm = srcBgm.Get();
  if (!bgm || !musicPlaying_) return;
  const float target = sinceEffect_ < kDuckHold ? kDuckedMusic : 1.0f;
  if (musicGain_ == target) return;
  const float rate = target < musicGain_ ? 20.0f : 3.0f;  // per second
  // At 0.02 s a frame the step is 0.4 going down, taking the gain from 1 to 0.78, and 0.06 going
  // up, from 0.45 to 0.483. The clamp keeps a long frame from overshooting: 0.1 s would give a
  // step of 2.
  const float step = std::clamp(lp::Time::DeltaTime() * rate, 0.0f, 1.0f);
  float next = musicGain_ + (target - musicGain_) * step;
  // Each step covers only a share of the gap, so the gain is set to the target once close; the
  // equality test above then ends the updates.
  if (std::abs(next - target) < 0.01f) next = target;
  musicGain_ = next;
  bgm->SetVolume(musicVolume_ * musicGain_);
}

bool AudioManager::SoundOn() { return SwitchSettingOn(G::AUDIO); }

void AudioManager::PlaySfx(const std::string& clip, float delay, float volumn) {
  if (!SoundOn()) return;
  lp::AudioSource* sfx = srcSfx.Get();
  if (!sfx) return;
  // Starts the ducking at the call, also for a delayed effect. With the sound off the function has
  // already returned, so the music is not ducked.
  sinceEffect_ = 0;
  sfx->clip = clip;
  sfx->SetVolume(volumn);
  if (delay > 0)
    sfx->PlayDelayed(delay);
  else
    sfx->PlayOneShot(clip);
}

void AudioManager::PlayBgm() {
  lp::AudioSource* bgm = srcBgm.Get();
  if (!bgm) return;
  if (!SoundOn()) {
    bgm->Pause();
    return;
  }
  if (bgm->IsPaused())
    bgm->UnPause();
  else
    bgm->Play();
}

void AudioManager::PauseBgm() {
  if (lp::AudioSource* bgm = srcBgm.Get()) bgm->Pause();
}

void AudioManager::Tap() { PlaySfx(tap, 0, 1); }
void AudioManager::Pick() { PlaySfx(pick, 0, 1); }
void AudioManager::Tick() { PlaySfx(ticking, 0, 1); }
void AudioManager::Knock() { PlaySfx(knock, 0, 1); }

void PlayTapSound() {
  if (AudioManager* audio = AudioManager::instance.Get()) audio->Tap();
}

void PlayKnockSound() {
  if (AudioManager* audio = AudioManager::instance.Get()) audio->Knock();
}

void PlayGameSound(const char* clip) {
  if (AudioManager* audio = AudioManager::instance.Get()) audio->PlaySfx(clip, 0, 1);
}

LP_REGISTER_COMPONENT(AudioManager, LP_FIELD(AudioManager, tap), LP_FIELD(AudioManager, pick),
                      LP_FIELD(AudioManager, tab), LP_FIELD(AudioManager, ticking),
                      LP_FIELD(AudioManager, knock));
