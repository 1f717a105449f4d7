// SDL audio device, WAV conversion and the hand-over to the callback thread: every change to the
// voices happens with the device locked, so the callback never sees half an update.
#include "app/audio/audio_mixer.h"

#include <SDL.h>

#include <cstring>
#include <memory>

#include "platform/log.h"
#include "platform/resources.h"

namespace lp::audio {

AudioMixer::~AudioMixer() { Close(); }

// Can be called again: the old device is closed first. On failure `device_` stays 0, which the
// other methods read as closed.
bool AudioMixer::Open(const AudioSettings& settings) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Debug::LogError(std::string("audio: no sound (SDL audio cannot start: ") + SDL_GetError() +
                    ")");
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = settings.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(settings.bufferFrames);
  want.callback = &AudioMixer::Callback;
  // The callback gets this raw pointer, so the mixer must stay at the same address while the
  // device is open.
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants behind our back.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Debug::LogError(std::string("audio: no sound (no audio device: ") + SDL_GetError() + ")");
    // Undone here because Close returns early when `device_` is 0 and would leave the subsystem
    // started.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Replaces the whole core, so clips have to be loaded after Open, and again after a reopen. No
  // lock is needed, because SDL opens a device paused and the callback does not run before the
  // next line.
  core_ = MixerCore(settings.sampleRate);
  if (settings.startPlayback) SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioMixer::Close() {
  if (device_ == 0) return;
  // Once this returns the callback will not run again, so it comes before the subsystem is shut
  // down.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

void AudioMixer::Callback(void* self, uint8_t* stream, int length) {
  auto* mixer = static_cast<AudioMixer*>(self);
  // `length` is in bytes and a stereo float frame takes 8, so 4096 bytes are 512 frames.
  const size_t frames = static_cast<size_t>(length) / (2 * sizeof(float));
  // SDL holds the device lock while the callback runs.
  mixer->core_.Mix(reinterpret_cast<float*>(stream), frames);
}

// The one way to the core from outside the callback. On a closed mixer `work` is not run at all,
// so callers that return a value set a default first. Keep `work` short, as the callback waits for
// the lock.
template <typename Work>
void AudioMixer::Locked(Work&& work) {
  if (device_ == 0) return;
  SDL_LockAudioDevice(device_);
  work(core_);
  SDL_UnlockAudioDevice(device_);
}

ClipId AudioMixer::LoadClip(std::string_view name) {
  if (device_ == 0) return kInvalidClip;
  const std::string path = "sounds/" + std::string(name) + ".wav";
  const std::optional<std::string> bytes = Resources::LoadBytes(path);
  if (!bytes) return kInvalidClip;  // LoadBytes has logged why; the clip plays as silence
  return LoadClipFromWav(*bytes, path);
}

// Decodes and converts to the device's layout, stereo float at the core's rate, before the core
// sees the clip, so mixing needs no conversion.
ClipId AudioMixer::LoadClipFromWav(std::string_view wavBytes, std::string_view nameForLog) {
  if (device_ == 0) return kInvalidClip;
  SDL_AudioSpec wavFormat{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // Reads the caller's bytes in place, without a copy; the 1 passed below makes SDL free this
  // reader, on failure too.
  SDL_RWops* rw = SDL_RWFromConstMem(wavBytes.data(), static_cast<int>(wavBytes.size()));
  if (SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &length) == nullptr) {
    Debug::LogError("audio: '" + std::string(nameForLog) + "' is not a readable WAV (" +
                    SDL_GetError() + "); it plays as silence");
    return kInvalidClip;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS, 2,
                        core_.SampleRate()) < 0) {
    Debug::LogError("audio: '" + std::string(nameForLog) + "' has a format SDL cannot convert; " +
                    "it plays as silence");
    SDL_FreeWAV(buffer);
    return kInvalidClip;
  }
  // SDL converts in place, so the buffer needs room for the largest stage. 1000 bytes of 16-bit
  // mono at the core's rate grow to 4000: twice for float, twice for stereo.
  std::vector<uint8_t> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) {
    Debug::LogError("audio: '" + std::string(nameForLog) +
                    "' cannot be converted; it plays as silence");
    return kInvalidClip;
  }
  // `len_cvt` is filled in by the conversion, so a WAV that already matches uses its own length.
  const size_t bytes = cvt.needed != 0 ? static_cast<size_t>(cvt.len_cvt) : length;
  auto clip = std::make_shared<Clip>();
  clip->samples.resize(bytes / sizeof(float));
  std::memcpy(clip->samples.data(), work.data(), clip->samples.size() * sizeof(float));
  ClipId id = kInvalidClip;
  // Only the hand-over holds the lock; the slow decoding above never keeps the callback waiting.
  Locked([&](MixerCore& core) { id = core.AddClip(std::move(clip)); });
  return id;
}

// This and the source calls below are dropped on a closed mixer, not kept for a later Open.
void AudioMixer::PlayOneShot(SourceId source, ClipId clip, float volume) {
  Locked([&](MixerCore& core) { core.PlayOneShot(source, clip, volume); });
}

void AudioMixer::PlayDelayed(SourceId source, ClipId clip, float volume, float delaySeconds,
                             bool loop) {
  Locked([&](MixerCore& core) { core.PlayDelayed(source, clip, volume, delaySeconds, loop); });
}

void AudioMixer::Pause(SourceId source) {
  Locked([&](MixerCore& core) { core.Pause(source); });
}

void AudioMixer::Resume(SourceId source) {
  Locked([&](MixerCore& core) { core.Resume(source); });
}

void AudioMixer::Stop(SourceId source) {
  Locked([&](MixerCore& core) { core.Stop(source); });
}

void AudioMixer::SetSourceVolume(SourceId source, float volume) {
  Locked([&](MixerCore& core) { core.SetSourceVolume(source, volume); });
}

void AudioMixer::MixInto(float* out, size_t frames) {
  // `out` must hold two floats per frame, 1024 for 512 frames. It is cleared first so that a
  // closed mixer gives silence.
  std::memset(out, 0, frames * 2 * sizeof(float));
  Locked([&](MixerCore& core) { core.Mix(out, frames); });
}

// A snapshot: the callback may change the voices as soon as the lock is released. A closed mixer
// reports 0.
size_t AudioMixer::ActiveVoices() {
  size_t count = 0;
  Locked([&](MixerCore& core) { count = core.ActiveVoices(); });
  return count;
}

}  // namespace lp::audio
