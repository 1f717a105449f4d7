// Bridge from audio sources to the mixer.
#include "app/desktop/mixer_audio.h"

namespace lipchain {

lp::audio::ClipId MixerAudio::Clip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  // A missing clip is remembered as invalid, so it is logged once and then stays silent.
  const lp::audio::ClipId id = mixer_.LoadClip(name);
  clips_.emplace(std::string(name), id);
  return id;
}

lp::audio::SourceId MixerAudio::Source(lp::AudioSourceId id) {
  // The slot index identifies a live source; the mixer only needs them apart while they play.
  return static_cast<lp::audio::SourceId>(id & 0x7fffffff);
}

void MixerAudio::PlayOneShot(lp::AudioSourceId source, std::string_view clip, float volume) {
  mixer_.PlayOneShot(Source(source), Clip(clip), volume);
}

void MixerAudio::PlayDelayed(lp::AudioSourceId source, std::string_view clip, float volume,
                             float delay, bool /*loop*/) {
  mixer_.PlayDelayed(Source(source), Clip(clip), volume, delay);
}

void MixerAudio::Pause(lp::AudioSourceId source) { mixer_.Pause(Source(source)); }
void MixerAudio::Resume(lp::AudioSourceId source) { mixer_.Resume(Source(source)); }
void MixerAudio::Stop(lp::AudioSourceId source) { mixer_.Stop(Source(source)); }
void MixerAudio::SetVolume(lp::AudioSourceId source, float volume) {
  mixer_.SetSourceVolume(Source(source), volume);
}

}  // namespace lipchain
