// The page side of the mixer: an AudioContext, a ScriptProcessorNode that pulls mixed frames
// from the wasm side, and decodeAudioData for the clips. A script processor runs on the page's
// thread, which is what the single-threaded build needs; its latency (2048 frames) is fine for
// the game's taps and jingles.
#include "app/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/log.h"
#include "platform/resources.h"

namespace {

WebAudio* gAudio = nullptr;

// clang-format off
// Opens the context and the pulling node; the sample rate, or 0 without Web Audio.
EM_JS(int, lp_audio_open, (int framesPerPull), {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  try {
    const ctx = new Context();
    const node = ctx.createScriptProcessor(framesPerPull, 0, 2);
    node.onaudioprocess = (event) => {
      const left = event.outputBuffer.getChannelData(0);
      const right = event.outputBuffer.getChannelData(1);
      const frames = left.length;
      const ptr = _lp_web_audio_mix(frames);
      if (!ptr) { left.fill(0); right.fill(0); return; }
      const mixed = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + frames * 2);
      for (let i = 0; i < frames; ++i) { left[i] = mixed[2 * i]; right[i] = mixed[2 * i + 1]; }
    };
    // The game's sound goes through its own gain, which an ad turns down to silence.
    const gain = ctx.createGain();
    node.connect(gain);
    gain.connect(ctx.destination);
    // Browsers keep sound off until a gesture; the first touch, click or key turns it on.
    const unlock = () => {
      if (Module.lpAudioHidden) return;
      ctx.resume().then(() => {
        if (ctx.state !== 'running') return;
        ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'keydown'].forEach(
          (name) => document.removeEventListener(name, unlock, true));
      });
    };
    ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'keydown'].forEach(
      (name) => document.addEventListener(name, unlock, true));
    Module.lpAudio = { ctx: ctx, node: node, gain: gain, muted: false };
    Module.lpAudioMute = (muted) => {
      Module.lpAudio.muted = muted;
      gain.gain.value = muted ? 0 : 1;
    };
    // Decodes the bytes; the result arrives through _lp_web_audio_decoded, resampled by the
    // browser to the context's rate and spread to two channels.
    Module.lpAudioDecode = (request, bytes) => {
      const done = (buffer) => {
        const frames = buffer.length;
        const left = buffer.getChannelData(0);
        const right = buffer.numberOfChannels > 1 ? buffer.getChannelData(1) : left;
        const ptr = _malloc(frames * 8);
        if (!ptr) { _lp_web_audio_failed(request); return; }
        const out = HEAPF32.subarray(ptr >> 2, (ptr >> 2) + frames * 2);
        for (let i = 0; i < frames; ++i) { out[2 * i] = left[i]; out[2 * i + 1] = right[i]; }
        _lp_web_audio_decoded(request, ptr, frames);
        _free(ptr);
      };
      return new Promise((resolve) => {
        try {
          ctx.decodeAudioData(bytes, (buffer) => { done(buffer); resolve(); },
            () => { _lp_web_audio_failed(request); resolve(); });
        } catch (e) {
          _lp_web_audio_failed(request);
          resolve();
        }
      });
    };
    return ctx.sampleRate | 0;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, lp_audio_close, (), {
  if (!Module.lpAudio) return;
  try { Module.lpAudio.node.disconnect(); Module.lpAudio.ctx.close(); } catch (e) {}
  Module.lpAudio = null;
});

EM_JS(void, lp_audio_set_hidden, (bool hidden), {
  Module.lpAudioHidden = hidden;
  const audio = Module.lpAudio;
  if (!audio) return;
  if (hidden) audio.ctx.suspend(); else audio.ctx.resume();
});

// Decodes a copy of bytes read from the packed assets.
EM_JS(void, lp_audio_decode, (int request, const char* bytes, int length), {
  if (!Module.lpAudio) return;
  Module.lpAudioDecode(request, HEAPU8.slice(bytes, bytes + length).buffer);
});

// The build's sound files (name -> address), fetched after the first frame rather than packed
// with what it needs: their names, comma-separated, or an empty text when the build packs them.
EM_JS(char*, lp_audio_sound_names, (), {
  const sounds = (Module.lpBuild && Module.lpBuild.sounds) || {};
  const text = Object.keys(sounds).join(',');
  const size = lengthBytesUTF8(text) + 1;
  const ptr = _malloc(size);
  if (ptr) stringToUTF8(text, ptr, size);
  return ptr;
});

// Fetches a sound file of the build and decodes it; every fetch is kept in Module.lpSoundLoads
// so the page knows when the sounds are in.
EM_JS(void, lp_audio_fetch_decode, (int request, const char* namePtr), {
  const name = UTF8ToString(namePtr);
  const url = Module.lpBuild.sounds[name];
  const load = fetch(url)
    .then((response) => {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      return response.arrayBuffer();
    })
    .then((bytes) => Module.lpAudio ? Module.lpAudioDecode(request, bytes) : null)
    .catch((e) => {
      console.warn('audio: ' + e);
      _lp_web_audio_failed(request);
    });
  (Module.lpSoundLoads = Module.lpSoundLoads || []).push(load);
});
// clang-format on

constexpr int kFramesPerPull = 2048;

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE float* lp_web_audio_mix(int frames) {
  return gAudio ? gAudio->Mix(frames) : nullptr;
}
EMSCRIPTEN_KEEPALIVE void lp_web_audio_decoded(int request, float* interleaved, int frames) {
  if (gAudio) gAudio->ClipDecoded(request, interleaved, frames);
}
EMSCRIPTEN_KEEPALIVE void lp_web_audio_failed(int request) {
  if (gAudio) gAudio->ClipFailed(request);
}
}

WebAudio::WebAudio() {
  gAudio = this;
  const int rate = lp_audio_open(kFramesPerPull);
  if (rate <= 0) {
    lp::Debug::LogWarning("audio: this browser has no Web Audio; the game plays silently");
    return;
  }
  open_ = true;
  core_ = std::make_unique<lp::audio::MixerCore>(rate);
}

WebAudio::~WebAudio() {
  lp_audio_close();
  if (gAudio == this) gAudio = nullptr;
}

void WebAudio::Preload() {
  if (!open_) return;
  if (char* names = lp_audio_sound_names()) {
    std::string list(names);
    std::free(names);
    for (size_t at = 0; at < list.size();) {
      const size_t comma = std::min(list.find(',', at), list.size());
      if (comma > at) {
        const std::string name = list.substr(at, comma - at);
        fetched_.insert(name);
        Clip(name);
      }
      at = comma + 1;
    }
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(lp::Resources::AssetRoot()) / "sounds";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() == ".flac" || path.extension() == ".wav") Clip(path.stem().string());
  }
}

void WebAudio::SetHidden(bool hidden) {
  if (open_) lp_audio_set_hidden(hidden);
}

float* WebAudio::Mix(int frames) {
  if (!core_ || frames <= 0) return nullptr;
  buffer_.resize(static_cast<size_t>(frames) * 2);
  core_->Mix(buffer_.data(), static_cast<size_t>(frames));
  mixedFrames_ += static_cast<uint64_t>(frames);
  return buffer_.data();
}

int WebAudio::DecodedClips() const {
  int count = 0;
  for (const auto& [name, id] : clips_) count += id != lp::audio::kInvalidClip ? 1 : 0;
  return count;
}

int WebAudio::FailedClips() const { return static_cast<int>(clips_.size()) - DecodedClips(); }

void WebAudio::Decode(const std::string& name) {
  if (fetched_.count(name)) {
    const int request = nextRequest_++;
    decoding_.emplace(request, Pending{name, "sounds/" + name});
    requested_.emplace(name, request);
    lp_audio_fetch_decode(request, name.c_str());
    return;
  }
  // The web build ships its sounds as FLAC; a WAV (a build without the encoder) does as well.
  std::string file = "sounds/" + name + ".flac";
  std::error_code ec;
  const std::optional<std::string> flacPath = lp::Resources::PathFor("sounds/" + name, ".flac");
  if (!flacPath || !std::filesystem::is_regular_file(*flacPath, ec))
    file = "sounds/" + name + ".wav";
  const std::optional<std::string> bytes = lp::Resources::LoadBytes(file);
  if (!bytes) {
    clips_.emplace(name, lp::audio::kInvalidClip);  // reported once by LoadBytes, then silent
    return;
  }
  const int request = nextRequest_++;
  decoding_.emplace(request, Pending{name, file});
  requested_.emplace(name, request);
  lp_audio_decode(request, bytes->data(), static_cast<int>(bytes->size()));
}

void WebAudio::ClipDecoded(int request, float* interleaved, int frames) {
  auto it = decoding_.find(request);
  if (it == decoding_.end() || !core_) return;
  auto clip = std::make_shared<lp::audio::Clip>();
  clip->samples.assign(interleaved, interleaved + static_cast<size_t>(frames) * 2);
  clips_[it->second.name] = core_->AddClip(std::move(clip));
  decoding_.erase(it);
}

void WebAudio::ClipFailed(int request) {
  auto it = decoding_.find(request);
  if (it == decoding_.end()) return;
  lp::Debug::LogError("audio: '" + it->second.file + "' cannot be decoded; it plays as silence");
  clips_[it->second.name] = lp::audio::kInvalidClip;
  decoding_.erase(it);
}

lp::audio::ClipId WebAudio::Clip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  // Still decoding: this one play is missed; the clip is ready for the next.
  if (requested_.find(name) == requested_.end()) Decode(std::string(name));
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  return lp::audio::kInvalidClip;
}

lp::audio::SourceId WebAudio::Source(lp::AudioSourceId id) {
  return static_cast<lp::audio::SourceId>(id & 0x7fffffff);
}

void WebAudio::PlayOneShot(lp::AudioSourceId source, std::string_view clip, float volume) {
  if (!core_) return;
  const lp::audio::ClipId id = Clip(clip);
  if (id != lp::audio::kInvalidClip) core_->PlayOneShot(Source(source), id, volume);
}

void WebAudio::PlayDelayed(lp::AudioSourceId source, std::string_view clip, float volume,
                           float delay, bool loop) {
  if (!core_) return;
  const lp::audio::ClipId id = Clip(clip);
  if (id != lp::audio::kInvalidClip) core_->PlayDelayed(Source(source), id, volume, delay, loop);
}

void WebAudio::Pause(lp::AudioSourceId source) {
  if (core_) core_->Pause(Source(source));
}
void WebAudio::Resume(lp::AudioSourceId source) {
  if (core_) core_->Resume(Source(source));
}
void WebAudio::Stop(lp::AudioSourceId source) {
  if (core_) core_->Stop(Source(source));
}
void WebAudio::SetVolume(lp::AudioSourceId source, float volume) {
  if (core_) core_->SetSourceVolume(Source(source), volume);
}
