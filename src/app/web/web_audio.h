// Game sound in the browser: the desktop's mixer core, fed by a Web Audio processing node on the
// page's own thread. The browser decodes the clips (so any format it reads will do) and holds the
// sound back until the player's first touch; until then, and without Web Audio, every call does
// nothing and the game plays silently.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/audio/mixer_core.h"
#include "platform/audio.h"

class WebAudio final : public lp::AudioBackend {
 public:
  WebAudio();  // opens the page's audio context (suspended until a gesture)
  ~WebAudio() override;
  WebAudio(const WebAudio&) = delete;
  WebAudio& operator=(const WebAudio&) = delete;

  void PlayOneShot(lp::AudioSourceId source, std::string_view clip, float volume) override;
  void PlayDelayed(lp::AudioSourceId source, std::string_view clip, float volume, float delay,
                   bool loop) override;
  void Pause(lp::AudioSourceId source) override;
  void Resume(lp::AudioSourceId source) override;
  void Stop(lp::AudioSourceId source) override;
  void SetVolume(lp::AudioSourceId source, float volume) override;

  // Starts fetching and decoding every sound file the page lists (and every clip packed under
  // "sounds/"), so the taps after the first frame have their sound.
  void Preload();
  // The game was paused (its tab hidden or out of focus) or resumed: a paused game is silent.
  void SetHidden(bool hidden);

  int DecodedClips() const;
  int FailedClips() const;
  uint64_t MixedFrames() const { return mixedFrames_; }  // pulled by the page since the start

  // Called from the page: `frames` stereo frames into the returned buffer, and a decoded clip.
  float* Mix(int frames);
  void ClipDecoded(int request, float* interleaved, int frames);
  void ClipFailed(int request);

 private:
  lp::audio::ClipId Clip(std::string_view name);
  static lp::audio::SourceId Source(lp::AudioSourceId id);
  void Decode(const std::string& name);

  bool open_ = false;
  std::unique_ptr<lp::audio::MixerCore> core_;
  std::vector<float> buffer_;
  std::map<std::string, lp::audio::ClipId, std::less<>> clips_;  // decoded, or failed
  struct Pending {
    std::string name;  // the clip
    std::string file;  // what is being decoded
  };
  std::map<int, Pending> decoding_;  // by request number
  std::map<std::string, int, std::less<>> requested_;
  std::set<std::string, std::less<>> fetched_;  // clips the page fetches as files of their own
  int nextRequest_ = 1;
  uint64_t mixedFrames_ = 0;
};
