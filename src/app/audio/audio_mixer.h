// Game sound on desktop: WAV clips from "sounds/<name>.wav", converted once to the device format
// (float stereo) and mixed in SDL's audio callback. With no sound device it logs one line and
// every call does nothing, so the game runs the same without sound.
//   AudioMixer mixer;
//   mixer.Open();
//   ClipId tap = mixer.LoadClip("tap");
//   mixer.PlayOneShot(kUiSource, tap, 0.8f);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/audio/mixer_core.h"

namespace lp::audio {

struct AudioSettings {
  int sampleRate = 48000;
  int bufferFrames = 1024;
  bool startPlayback = true;  // false keeps the device paused; MixInto then drives the mixing
};

class AudioMixer {
 public:
  AudioMixer() = default;
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Opens the default device; false (one log line, and a silent mixer) when there is none.
  bool Open(const AudioSettings& settings = {});
  void Close();
  bool IsOpen() const { return device_ != 0; }

  // Loads "sounds/<name>.wav"; kInvalidClip (one log line) when missing or unreadable.
  ClipId LoadClip(std::string_view name);
  // Converts WAV bytes to the device format; kInvalidClip when they are not a WAV.
  ClipId LoadClipFromWav(std::string_view wavBytes, std::string_view nameForLog);

  void PlayOneShot(SourceId source, ClipId clip, float volume);
  void PlayDelayed(SourceId source, ClipId clip, float volume, float delaySeconds,
                   bool loop = false);
  void Pause(SourceId source);
  void Resume(SourceId source);
  void Stop(SourceId source);
  void SetSourceVolume(SourceId source, float volume);

  // Mixes frames of float stereo into `out` exactly as the device callback would.
  void MixInto(float* out, size_t frames);
  size_t ActiveVoices();
  int SampleRate() const { return core_.SampleRate(); }

 private:
  static void Callback(void* self, uint8_t* stream, int length);
  // Runs `work` on the core with the audio callback held off.
  template <typename Work>
  void Locked(Work&& work);

  uint32_t device_ = 0;  // SDL_AudioDeviceID
  MixerCore core_;
};

}  // namespace lp::audio
