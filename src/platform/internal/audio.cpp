// Audio sources forward to the installed backend.
#include "platform/audio.h"

#include <cstdio>

#include "platform/scene_loader.h"

namespace lp {

namespace {
// Sends the play, pause, stop and volume calls of audio sources to one installed backend, which
// tells sources apart by a numeric id. With no backend the calls reach nothing, though a source
// still keeps its own volume and paused flag. RecordingAudio is a backend that writes each call as
// a line of text.
AudioBackend* g_backend = nullptr;

// Numbers as a stream prints them (six significant digits); printf keeps the streams, and
// their locale tables, out of the web build.
std::string Line(std::string_view what, std::string_view clip, float a, float b = -1) {
  std::string s(what);
  if (!clip.empty()) (s += ' ') += clip;
  const auto number = [&s](float v) {
    char text[32];
    std::snprintf(text, sizeof text, " %g", static_cast<double>(v));
    s += text;
  };
  // A negative number is left out, which is how the default b of -1 means "no second number". Zero
  // is printed: "delayed", "tap", 0.5, 0 gives "delayed tap 0.5 0".
  if (a >= 0) number(a);
  if (b >= 0) number(b);
  return s;
}
}  // namespace

void Audio::SetBackend(AudioBackend* backend) { g_backend = backend; }
AudioBackend* Audio::Backend() { return g_backend; }

void RecordingAudio::PlayOneShot(AudioSourceId, std::string_view clip, float volume) {
  calls.push_back(Line("oneshot", clip, volume));
}
void RecordingAudio::PlayDelayed(AudioSourceId, std::string_view clip, float volume, float delay,
                                 bool loop) {
  calls.push_back(Line(loop ? "loop" : "delayed", clip, volume, delay));
}
void RecordingAudio::Pause(AudioSourceId) { calls.push_back("pause"); }
void RecordingAudio::Resume(AudioSourceId) { calls.push_back("resume"); }
void RecordingAudio::Stop(AudioSourceId) { calls.push_back("stop"); }
void RecordingAudio::SetVolume(AudioSourceId, float volume) {
  calls.push_back(Line("volume", "", volume));
}

AudioSourceId AudioSource::SourceId() const {
  // Generation fills the high 32 bits and index the low ones: generation 2, index 5 gives
  // 0x200000005. Widening before the shift keeps the generation's bits.
  return (static_cast<uint64_t>(Id().generation) << 32) | Id().index;
}

void AudioSource::Awake() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::Play() { PlayDelayed(0); }

void AudioSource::PlayDelayed(float delaySeconds) {
  paused_ = false;
  // A negative delay plays at once.
  if (g_backend && !clip.empty())
    g_backend->PlayDelayed(SourceId(), clip, volume, delaySeconds < 0 ? 0 : delaySeconds, loop);
}

void AudioSource::PlayOneShot(std::string_view oneShotClip, float volumeScale) {
  // The scale multiplies the source's own volume: 0.5 scaled by 0.5 plays at 0.25.
  if (g_backend && !oneShotClip.empty())
    g_backend->PlayOneShot(SourceId(), oneShotClip, volume * volumeScale);
}

void AudioSource::Pause() {
  paused_ = true;
  if (g_backend) g_backend->Pause(SourceId());
}

void AudioSource::UnPause() {
  paused_ = false;
  if (g_backend) g_backend->Resume(SourceId());
}

void AudioSource::Stop() {
  if (g_backend) g_backend->Stop(SourceId());
}

void AudioSource::SetVolume(float v) {
  // Stored even without a backend, so the next play uses it.
  volume = v;
  if (g_backend) g_backend->SetVolume(SourceId(), v);
}

// The backend knows the source only by its id, so a loop left playing would have no component to
// stop it.
void AudioSource::OnDestroy() { Stop(); }

LP_REGISTER_COMPONENT(AudioSource, LP_FIELD(AudioSource, clip), LP_FIELD(AudioSource, volume),
                      LP_FIELD(AudioSource, loop), LP_FIELD(AudioSource, playOnAwake));

}  // namespace lp
