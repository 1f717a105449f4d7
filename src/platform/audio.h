// Audio sources: a component that plays named clips ("tap" is sounds/tap.wav) through the
// audio backend the entry point installs. Without a backend everything is silent.
//   source->PlayOneShot("tap", 1.0f);      // overlaps earlier one-shots
//   source->clip = "tick"; source->PlayDelayed(0.5f);  // a later call replaces the schedule
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace lp {

using AudioSourceId = uint64_t;

// Where sound goes. Sources are told apart by id; clips are asset names.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void PlayOneShot(AudioSourceId source, std::string_view clip, float volume) = 0;
  // The source's own voice: replaces whatever it played or had scheduled.
  virtual void PlayDelayed(AudioSourceId source, std::string_view clip, float volume,
                           float delaySeconds, bool loop) = 0;
  virtual void Pause(AudioSourceId source) = 0;
  virtual void Resume(AudioSourceId source) = 0;
  virtual void Stop(AudioSourceId source) = 0;  // its voice and its one-shots
  virtual void SetVolume(AudioSourceId source, float volume) = 0;
};

// Keeps every call as a line ("oneshot tap 1", "delayed tick 0.5 0.5", "pause", ...); for tests.
class RecordingAudio final : public AudioBackend {
 public:
  void PlayOneShot(AudioSourceId source, std::string_view clip, float volume) override;
  void PlayDelayed(AudioSourceId source, std::string_view clip, float volume, float delaySeconds,
                   bool loop) override;
  void Pause(AudioSourceId source) override;
  void Resume(AudioSourceId source) override;
  void Stop(AudioSourceId source) override;
  void SetVolume(AudioSourceId source, float volume) override;
  std::vector<std::string> calls;
};

namespace Audio {
void SetBackend(AudioBackend* backend);  // not owned; null makes every source silent
AudioBackend* Backend();
}  // namespace Audio

class AudioSource final : public Component {
 public:
  std::string clip;  // the clip Play uses
  float volume = 1;  // 0 to 1
  bool loop = false;
  bool playOnAwake = false;

  void Play();  // the clip, now, on the source's voice
  void PlayDelayed(float delaySeconds);
  void PlayOneShot(std::string_view oneShotClip, float volumeScale = 1);
  void Pause();
  void UnPause();
  void Stop();
  void SetVolume(float v);
  bool IsPaused() const { return paused_; }
  AudioSourceId SourceId() const;

  void Awake() override;
  void OnDestroy() override;  // a destroyed source falls silent

 private:
  bool paused_ = false;
};

}  // namespace lp
