#include "services/AudioManager.h"

lp::Weak<AudioManager> AudioManager::instance;

void AudioManager::PlaySfx(const std::string&, float, float) {}
void AudioManager::PlayBgm() {}
void AudioManager::PauseBgm() {}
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
