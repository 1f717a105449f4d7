// Bridge from audio sources to the mixer.
#include "app/desktop/mixer_audio.h"

#include "platform/log.h"

namespace lipchain {

MixerAudio::~MixerAudio() {
  int total = 0;
  std::string byClip;
  for (const auto& [clip, count] : starts_) {
    total += count;
    byClip += " " + clip + " " + std::to_string(count);
  }
  if (total > 0) lp::Debug::Log("audio: " + std::to_string(total) + " sounds started:" + byClip);
}

lp::audio::AudioMixer& MixerAudio::Mixer() {
  if (!opened_) {
    opened_ = true;
    mixer_.Open();  // without a sound device the game plays silently
  }
  return mixer_;
}

lp::audio::ClipId MixerAudio::Clip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  // A missing clip is remembered as invalid, so it is logged once and then stays silent.
  const lp::audio::ClipId id = Mixer().LoadClip(name);
  clips_.emplace(std::string(name), id);
  return id;
}

lp::audio::SourceId MixerAudio::Source(lp::AudioSourceId id) {
  // The slot index identifies a live source; the mixer only needs them apart while they play.
  return static_cast<lp::audio::SourceId>(id & 0x7fffffff);
}

void MixerAudio::PlayOneShot(lp::AudioSourceId source, std::string_view clip, float volume) {
  ++starts_[std::string(clip)];
  Mixer().PlayOneShot(Source(source), Clip(clip), volume);
}

void MixerAudio::PlayDelayed(lp::AudioSourceId source, std::string_view clip, float volume,
                             float delay, bool loop) {
  ++starts_[std::string(clip)];
  Mixer().PlayDelayed(Source(source), Clip(clip), volume, delay, loop);
}

void MixerAudio::Pause(lp::AudioSourceId source) {
  if (opened_) mixer_.Pause(Source(source));
}
void MixerAudio::Resume(lp::AudioSourceId source) {
  if (opened_) mixer_.Resume(Source(source));
}
void MixerAudio::Stop(lp::AudioSourceId source) {
  if (opened_) mixer_.Stop(Source(source));
}
void MixerAudio::SetVolume(lp::AudioSourceId source, float volume) {
  if (opened_) mixer_.SetSourceVolume(Source(source), volume);
}

}  // namespace lipchain
