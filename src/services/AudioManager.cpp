#include "services/AudioManager.h"

#include "core/G.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"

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
  lp::Engine::Get().DontDestroyOnLoad(&Owner());
}

bool AudioManager::SoundOn() { return lp::Prefs::GetInt(G::AUDIO, 1) != 0; }

void AudioManager::PlaySfx(const std::string& clip, float delay, float volumn) {
  if (!SoundOn()) return;
  lp::AudioSource* sfx = srcSfx.Get();
  if (!sfx) return;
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

LP_REGISTER_COMPONENT(AudioManager, LP_FIELD(AudioManager, tap), LP_FIELD(AudioManager, pick),
                      LP_FIELD(AudioManager, tab), LP_FIELD(AudioManager, ticking),
                      LP_FIELD(AudioManager, knock));
