// The mixing itself, free of any device: clips as float stereo frames at the output rate, voices
// per source, and Mix() filling a buffer. The SDL mixer calls it from its audio callback; tests
// call it directly, frame-exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace lp::audio {

using ClipId = int;
using SourceId = int;
constexpr ClipId kInvalidClip = -1;

struct Clip {
  std::vector<float> samples;  // interleaved stereo
  size_t Frames() const { return samples.size() / 2; }
};

class MixerCore {
 public:
  explicit MixerCore(int sampleRate = 48000) : sampleRate_(sampleRate) {}

  ClipId AddClip(std::shared_ptr<const Clip> clip);
  // Voices on top of whatever the source is already playing. A source holds at most
  // kMaxOneShots of them and kMaxSameClip of one clip: past that the oldest is cut, so a shower
  // of coins stays a handful of voices instead of a wall of sound.
  void PlayOneShot(SourceId source, ClipId clip, float volume);
  static constexpr size_t kMaxOneShots = 12;
  static constexpr size_t kMaxSameClip = 4;
  // The loudest sample Mix() lets through; louder sums are turned down smoothly, not clipped.
  static constexpr float kCeiling = 0.95f;
  // The source's main voice: replaces its clip and schedule, starts after the delay; a looping
  // voice starts over at its end until the source is stopped or given another clip.
  void PlayDelayed(SourceId source, ClipId clip, float volume, float delaySeconds,
                   bool loop = false);
  void Pause(SourceId source);  // everything on the source holds its place
  void Resume(SourceId source);
  void Stop(SourceId source);  // everything on the source ends
  void SetSourceVolume(SourceId source, float volume);

  // Adds `frames` stereo frames of every playing voice into `out` (which it first clears), then
  // limits the sum to kCeiling.
  void Mix(float* out, size_t frames);
  size_t ActiveVoices() const;
  int SampleRate() const { return sampleRate_; }

 private:
  struct Voice {
    std::shared_ptr<const Clip> clip;
    float volume = 1;
    size_t position = 0;     // next frame of the clip
    size_t delayFrames = 0;  // frames of silence before it starts
    bool loop = false;
  };
  struct Source {
    bool hasMain = false;
    Voice main;
    std::vector<Voice> oneShots;
    bool paused = false;
    float volume = 1;
  };
  // Mixes one voice; false once it has ended.
  static bool MixVoice(Voice& voice, float gain, float* out, size_t frames);
  // Turns a block down at once when it would pass the ceiling and back up over a few blocks.
  void Limit(float* out, size_t frames);

  int sampleRate_;
  std::vector<std::shared_ptr<const Clip>> clips_;
  std::unordered_map<SourceId, Source> sources_;
  float limiterGain_ = 1;
};

}  // namespace lp::audio
