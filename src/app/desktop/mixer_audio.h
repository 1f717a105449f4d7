// The engine's audio sources played through the SDL mixer; clips load on first use.
#pragma once

#include <map>
#include <string>

#include "app/audio/audio_mixer.h"
#include "platform/audio.h"

namespace lipchain {

class MixerAudio final : public lp::AudioBackend {
 public:
  explicit MixerAudio(lp::audio::AudioMixer& mixer) : mixer_(mixer) {}

  void PlayOneShot(lp::AudioSourceId source, std::string_view clip, float volume) override;
  void PlayDelayed(lp::AudioSourceId source, std::string_view clip, float volume, float delay,
                   bool loop) override;
  void Pause(lp::AudioSourceId source) override;
  void Resume(lp::AudioSourceId source) override;
  void Stop(lp::AudioSourceId source) override;
  void SetVolume(lp::AudioSourceId source, float volume) override;

 private:
  lp::audio::ClipId Clip(std::string_view name);
  static lp::audio::SourceId Source(lp::AudioSourceId id);

  lp::audio::AudioMixer& mixer_;
  std::map<std::string, lp::audio::ClipId, std::less<>> clips_;
};

}  // namespace lipchain
