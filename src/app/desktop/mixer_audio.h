// The engine's audio sources played through the SDL mixer. The device opens at the first sound
// and clips load on first use, so a start-up that plays nothing pays for no audio thread.
#pragma once

#include <map>
#include <string>

#include "app/audio/audio_mixer.h"
#include "platform/audio.h"

namespace lipchain {

class MixerAudio final : public lp::AudioBackend {
 public:
  MixerAudio() = default;
  // Logs how many sounds were started, by clip: one line, for checking that a run is heard.
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void PlayOneShot(lp::AudioSourceId source, std::string_view clip, float volume) override;
  void PlayDelayed(lp::AudioSourceId source, std::string_view clip, float volume, float delay,
                   bool loop) override;
  void Pause(lp::AudioSourceId source) override;
  void Resume(lp::AudioSourceId source) override;
  void Stop(lp::AudioSourceId source) override;
  void SetVolume(lp::AudioSourceId source, float volume) override;

 private:
  lp::audio::ClipId Clip(std::string_view name);
  lp::audio::AudioMixer& Mixer();  // opened on first use
  static lp::audio::SourceId Source(lp::AudioSourceId id);

  lp::audio::AudioMixer mixer_;
  bool opened_ = false;
  std::map<std::string, lp::audio::ClipId, std::less<>> clips_;
  std::map<std::string, int, std::less<>> starts_;  // sounds started, by clip
};

}  // namespace lipchain
