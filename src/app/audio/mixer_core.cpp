// Voice bookkeeping and summing; no allocation in Mix() except when voices end.
#include "app/audio/mixer_core.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lp::audio {

// Keeps clips in a list whose indices are the clip ids, and for each source one main voice plus a
// set of one-shots. The play calls put a shared pointer to the clip into a voice; Mix() then
// advances each unpaused voice through MixVoice() and hands the sum to Limit(). All of them touch
// the same containers without a lock, so the caller must keep calls from overlapping.
ClipId MixerCore::AddClip(std::shared_ptr<const Clip> clip) {
  if (!clip) return kInvalidClip;
  clips_.push_back(std::move(clip));
  return static_cast<ClipId>(clips_.size() - 1);
}

void MixerCore::PlayOneShot(SourceId source, ClipId clip, float volume) {
  if (clip < 0 || clip >= static_cast<ClipId>(clips_.size())) return;
  Voice voice;
  voice.clip = clips_[static_cast<size_t>(clip)];
  voice.volume = volume;
  // Creates the source on first use, whereas Pause() and Resume() ignore a source that has no
  // entry yet.
  std::vector<Voice>& shots = sources_[source].oneShots;
  // The voice furthest into its clip has the least left to say: it makes room.
  auto oldest = [&shots](bool sameClipOnly, const Clip* of) {
    auto found = shots.end();
    size_t count = 0;
    for (auto it = shots.begin(); it != shots.end(); ++it) {
      if (sameClipOnly && it->clip.get() != of) continue;
      ++count;
      // The strict comparison leaves a tie with the voice found first.
      if (found == shots.end() || it->position > found->position) found = it;
    }
    return std::make_pair(found, count);
  };
  auto [sameOldest, sameCount] = oldest(true, voice.clip.get());
  // The per-clip cap is tested first, so a fifth copy of one clip replaces a copy of itself and
  // leaves other clips' voices alone.
  if (sameCount >= kMaxSameClip) {
    *sameOldest = std::move(voice);
    return;
  }
  if (shots.size() >= kMaxOneShots) {
    *oldest(false, nullptr).first = std::move(voice);
    return;
  }
  shots.push_back(std::move(voice));
}

void MixerCore::PlayDelayed(SourceId source, ClipId clip, float volume, float delaySeconds,
                            bool loop) {
  Source& s = sources_[source];
  // The old main voice ends before the clip is checked, so an invalid id silences it. The paused
  // flag stays: a voice given to a paused source waits for Resume().
  s.hasMain = false;
  s.main = Voice{};
  if (clip < 0 || clip >= static_cast<ClipId>(clips_.size())) return;
  s.main.clip = clips_[static_cast<size_t>(clip)];
  s.main.volume = volume;
  s.main.loop = loop && s.main.clip->Frames() > 0;  // an empty loop would never end a block
  // At 48000 Hz, 0.25 s gives 12000 frames; negative delays count as zero.
  const double delay = std::max(0.0, static_cast<double>(delaySeconds)) * sampleRate_;
  s.main.delayFrames = static_cast<size_t>(std::llround(delay));
  s.hasMain = true;
}

void MixerCore::Pause(SourceId source) {
  auto it = sources_.find(source);
  if (it != sources_.end()) it->second.paused = true;
}

void MixerCore::Resume(SourceId source) {
  auto it = sources_.find(source);
  if (it != sources_.end()) it->second.paused = false;
}

void MixerCore::Stop(SourceId source) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  it->second.hasMain = false;
  it->second.main = Voice{};
  it->second.oneShots.clear();
  // A stopped source is no longer paused, but it keeps its volume.
  it->second.paused = false;
}

void MixerCore::SetSourceVolume(SourceId source, float volume) {
  sources_[source].volume = std::max(0.0f, volume);
}

bool MixerCore::MixVoice(Voice& voice, float gain, float* out, size_t frames) {
  // The delay uses up the front of the block. With 12000 frames to wait and blocks of 1024, eleven
  // blocks pass silently and the voice enters at frame 736 of the twelfth.
  const size_t wait = std::min(voice.delayFrames, frames);
  voice.delayFrames -= wait;
  const size_t total = voice.clip->Frames();
  size_t written = wait;
  do {
    if (voice.loop && voice.position >= total) voice.position = 0;
    // Capping the position at the clip's length keeps this unsigned subtraction from wrapping.
    const size_t count = std::min(frames - written, total - std::min(voice.position, total));
    const float* in = voice.clip->samples.data() + voice.position * 2;
    float* dst = out + written * 2;
    for (size_t i = 0; i < count * 2; ++i) dst[i] += in[i] * gain;
    voice.position += count;
    written += count;
  } while (voice.loop && written < frames);
  return voice.loop || voice.delayFrames > 0 || voice.position < total;
}

void MixerCore::Mix(float* out, size_t frames) {
  std::fill(out, out + frames * 2, 0.0f);
  for (auto& [id, source] : sources_) {
    if (source.paused) continue;
    if (source.hasMain) {
      source.hasMain = MixVoice(source.main, source.main.volume * source.volume, out, frames);
    }
    auto& shots = source.oneShots;
    size_t kept = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
      if (MixVoice(shots[i], shots[i].volume * source.volume, out, frames)) {
        // Surviving voices slide down over ended ones, keeping their order.
        if (kept != i) shots[kept] = std::move(shots[i]);
        ++kept;
      }
    }
    shots.resize(kept);
  }
  Limit(out, frames);
}

// The gain carries over between blocks. From full gain, a peak of 1.9 needs 0.95 / 1.9 = 0.5,
// applied to the whole block; a quiet block after it ramps from 0.5 to 0.5 + 0.5 * 0.08 = 0.54.
void MixerCore::Limit(float* out, size_t frames) {
  constexpr float kRelease = 0.08f;  // share of the way back to full gain per block
  float peak = 0;
  for (size_t i = 0; i < frames * 2; ++i) peak = std::max(peak, std::fabs(out[i]));
  const float needed = peak > kCeiling ? kCeiling / peak : 1.0f;
  const float released = limiterGain_ + (1.0f - limiterGain_) * kRelease;
  const float target = std::min(needed, released);
  // Down at once (a block too loud is never let through); up as a ramp, which stays under the
  // ceiling because every step is at most `target`.
  const float start = target < limiterGain_ ? target : limiterGain_;
  if (start < 1.0f || target < 1.0f) {
    const float step = frames > 0 ? (target - start) / static_cast<float>(frames) : 0.0f;
    for (size_t f = 0; f < frames; ++f) {
      const float gain = start + step * static_cast<float>(f + 1);
      out[f * 2] *= gain;
      out[f * 2 + 1] *= gain;
    }
  }
  limiterGain_ = target;
  // Rounding must never leave full scale in the device's format.
  for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

size_t MixerCore::ActiveVoices() const {
  size_t count = 0;
  for (const auto& entry : sources_)
    count += entry.second.oneShots.size() + (entry.second.hasMain ? 1 : 0);
  return count;
}

}  // namespace lp::audio
