// Mixing, frame by frame: delayed voices and their replacement, pause and resume, overlapping
// one-shots, volumes, and clips that are missing or need converting. The device is SDL's dummy
// driver, kept paused so only MixInto advances the voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/audio/audio_mixer.h"
#include "app/audio/mixer_core.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace lp::audio {
namespace {

constexpr int kRate = 1000;  // a slow rate keeps frame counts readable

std::shared_ptr<const Clip> Constant(float value, size_t frames) {
  auto clip = std::make_shared<Clip>();
  clip->samples.assign(frames * 2, value);
  return clip;
}

// The left channel of `frames` mixed frames.
std::vector<float> Mix(MixerCore& core, size_t frames) {
  std::vector<float> stereo(frames * 2);
  core.Mix(stereo.data(), frames);
  std::vector<float> left(frames);
  for (size_t i = 0; i < frames; ++i) left[i] = stereo[i * 2];
  return left;
}

// First frame that is not silent, or -1.
int FirstSound(const std::vector<float>& samples) {
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) return static_cast<int>(i);
  }
  return -1;
}

TEST(MixerCore, LaterDelayedPlayReplacesClipAndSchedule) {
  MixerCore core(kRate);
  const ClipId low = core.AddClip(Constant(0.25f, 50));
  const ClipId high = core.AddClip(Constant(0.5f, 50));
  core.PlayDelayed(7, low, 1, 0.1f);  // would start at frame 100
  Mix(core, 20);
  core.PlayDelayed(7, high, 1, 0.05f);  // from now: frame 50 of what follows
  const std::vector<float> out = Mix(core, 200);
  EXPECT_EQ(FirstSound(out), 50);
  EXPECT_FLOAT_EQ(out[60], 0.5f);
  EXPECT_FLOAT_EQ(out[120], 0.0f) << "the replaced clip must not play as well";
  EXPECT_EQ(core.ActiveVoices(), 0u);
}

// A looping voice wraps inside one mix block, without a gap, until another clip replaces it.
TEST(MixerCore, LoopingVoiceWrapsWithoutAGapUntilReplaced) {
  MixerCore core(kRate);
  auto ramp = std::make_shared<Clip>();
  for (int i = 0; i < 30; ++i)
    ramp->samples.insert(ramp->samples.end(), 2, static_cast<float>(i) / 100.0f + 0.01f);
  const ClipId loop = core.AddClip(ramp);
  core.PlayDelayed(3, loop, 1, 0.01f, true);  // 10 frames of silence first
  const std::vector<float> out = Mix(core, 100);
  EXPECT_EQ(FirstSound(out), 10);
  for (int frame : {10, 39, 40, 69, 70, 99}) {
    SCOPED_TRACE(frame);
    EXPECT_FLOAT_EQ(out[static_cast<size_t>(frame)],
                    static_cast<float>((frame - 10) % 30) / 100.0f + 0.01f);
  }
  EXPECT_EQ(core.ActiveVoices(), 1u);
  core.PlayDelayed(3, core.AddClip(Constant(0.5f, 5)), 1, 0);
  const std::vector<float> after = Mix(core, 20);
  EXPECT_FLOAT_EQ(after[4], 0.5f);
  EXPECT_FLOAT_EQ(after[5], 0.0f);
  EXPECT_EQ(core.ActiveVoices(), 0u);
}

TEST(MixerCore, PauseHoldsTheVoiceWhereItIsAndResumeContinues) {
  MixerCore core(kRate);
  auto ramp = std::make_shared<Clip>();
  for (int i = 0; i < 100; ++i) {
    const float v = static_cast<float>(i) / 100.0f;
    ramp->samples.insert(ramp->samples.end(), {v, v});
  }
  const ClipId clip = core.AddClip(ramp);
  core.PlayDelayed(1, clip, 1, 0);
  core.PlayOneShot(1, clip, 1);
  Mix(core, 10);
  core.Pause(1);
  EXPECT_EQ(FirstSound(Mix(core, 30)), -1);
  core.Resume(1);
  const std::vector<float> out = Mix(core, 5);
  EXPECT_FLOAT_EQ(out[0], 2 * 0.10f) << "both voices pick up at frame 10";
  core.Stop(1);
  EXPECT_EQ(FirstSound(Mix(core, 10)), -1);
}

TEST(MixerCore, OneShotsOverlapAndVolumesMultiply) {
  MixerCore core(kRate);
  const ClipId clip = core.AddClip(Constant(0.2f, 10));
  core.PlayOneShot(3, clip, 1);
  Mix(core, 5);
  core.PlayOneShot(3, clip, 0.5f);
  core.SetSourceVolume(3, 2);
  const std::vector<float> out = Mix(core, 20);
  EXPECT_FLOAT_EQ(out[0], (0.2f + 0.1f) * 2);  // both voices
  EXPECT_FLOAT_EQ(out[5], 0.1f * 2);           // the first has ended
  EXPECT_FLOAT_EQ(out[10], 0.0f);
  EXPECT_EQ(core.ActiveVoices(), 0u);
}

// Three sources at 0.9 sum to 2.7: the block is turned down under the ceiling (not flattened at
// full scale, which is what a clip sounds like), and once the sum is quiet again the gain comes
// back, so a quiet clip afterwards plays at its own level.
TEST(MixerCore, LoudSumsAreTurnedDownUnderFullScaleAndRecover) {
  MixerCore core(kRate);
  const ClipId loud = core.AddClip(Constant(0.9f, 10));
  for (int i = 0; i < 3; ++i) core.PlayOneShot(i, loud, 1);
  const std::vector<float> first = Mix(core, 10);
  for (float sample : first) {
    EXPECT_LE(sample, MixerCore::kCeiling + 1e-6f);
    EXPECT_GT(sample, 0.8f) << "limited, not muted";
  }
  const ClipId quiet = core.AddClip(Constant(0.3f, 100000));
  core.PlayOneShot(0, quiet, 1);
  for (int block = 0; block < 200; ++block) Mix(core, 10);
  EXPECT_NEAR(Mix(core, 10)[9], 0.3f, 1e-3f);
}

// A shower of coins: thirty starts of one clip keep only the newest few voices, many clips at
// once are capped per source, and the sum never reaches full scale.
TEST(MixerCore, ManyOneShotsAreCappedAndNeverClip) {
  MixerCore core(kRate);
  const ClipId coin = core.AddClip(Constant(0.5f, 400));
  for (int i = 0; i < 30; ++i) {
    core.PlayOneShot(1, coin, 1);
    Mix(core, 2);
  }
  EXPECT_EQ(core.ActiveVoices(), MixerCore::kMaxSameClip);
  std::vector<ClipId> others;
  for (int i = 0; i < 20; ++i) others.push_back(core.AddClip(Constant(0.2f, 400)));
  for (ClipId other : others) core.PlayOneShot(2, other, 1);
  EXPECT_EQ(core.ActiveVoices(), MixerCore::kMaxSameClip + MixerCore::kMaxOneShots);
  float peak = 0;
  for (int block = 0; block < 20; ++block)
    for (float sample : Mix(core, 10)) peak = std::max(peak, std::fabs(sample));
  EXPECT_LE(peak, MixerCore::kCeiling + 1e-6f);
  EXPECT_GT(peak, 0.5f);
}

// The newest coin is the one heard: the voice cut is the one furthest into its clip.
TEST(MixerCore, TheOldestVoiceOfAClipMakesRoom) {
  MixerCore core(kRate);
  const ClipId coin = core.AddClip(Constant(0.1f, 100));
  for (size_t i = 0; i < MixerCore::kMaxSameClip; ++i) {
    core.PlayOneShot(1, coin, 1);
    Mix(core, 10);
  }
  // The first voice has 60 frames left; one more start cuts it: never five voices at once, and
  // four still sound after those 60 frames (the three later ones and the new one).
  core.PlayOneShot(1, coin, 1);
  const std::vector<float> out = Mix(core, 65);
  EXPECT_NEAR(out[50], 0.1f * MixerCore::kMaxSameClip, 1e-5f);
  EXPECT_NEAR(out[64], 0.1f * MixerCore::kMaxSameClip, 1e-5f);
}

TEST(MixerCore, InvalidClipsAreSilent) {
  MixerCore core(kRate);
  core.PlayOneShot(1, kInvalidClip, 1);
  core.PlayDelayed(1, 42, 1, 0);
  EXPECT_EQ(FirstSound(Mix(core, 10)), -1);
  EXPECT_EQ(core.ActiveVoices(), 0u);
}

// A minimal PCM WAV: mono, 16-bit.
std::string MonoWav(int rate, const std::vector<int16_t>& samples) {
  const auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string wav = "RIFF" + u32(36 + dataBytes) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                    u32(static_cast<uint32_t>(rate)) + u32(static_cast<uint32_t>(rate * 2)) +
                    u16(2) + u16(16) + "data" + u32(dataBytes);
  wav.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
  return wav;
}

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    Debug::SetStderrEnabled(false);
    AudioSettings settings;
    settings.startPlayback = false;
    ASSERT_TRUE(mixer_.Open(settings));
  }
  void TearDown() override {
    mixer_.Close();
    Debug::SetStderrEnabled(true);
  }
  AudioMixer mixer_;
};

TEST_F(AudioMixerTest, TapClipLoadsConvertedAndPlays) {
  const ClipId tap = mixer_.LoadClip("tap");
  ASSERT_NE(tap, kInvalidClip);
  mixer_.PlayOneShot(0, tap, 1);
  std::vector<float> out(static_cast<size_t>(mixer_.SampleRate()) / 10 * 2);
  mixer_.MixInto(out.data(), out.size() / 2);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 0.2f);
  EXPECT_EQ(mixer_.ActiveVoices(), 0u) << "the 70 ms tap ends within 100 ms";
}

TEST_F(AudioMixerTest, ConversionKeepsDurationAndFillsBothChannels) {
  const std::vector<int16_t> half(2205, 16384);  // 0.1 s at 22.05 kHz, half scale
  const ClipId clip = mixer_.LoadClipFromWav(MonoWav(22050, half), "test");
  ASSERT_NE(clip, kInvalidClip);
  mixer_.PlayOneShot(0, clip, 1);
  const size_t frames = static_cast<size_t>(mixer_.SampleRate()) / 5;  // 0.2 s
  std::vector<float> out(frames * 2);
  mixer_.MixInto(out.data(), frames);
  size_t sounding = 0;
  for (size_t i = 0; i < frames; ++i) {
    if (std::abs(out[i * 2]) > 0.25f && std::abs(out[i * 2 + 1]) > 0.25f) ++sounding;
  }
  const double expected = mixer_.SampleRate() / 10.0;
  EXPECT_NEAR(static_cast<double>(sounding), expected, expected * 0.05);
}

TEST_F(AudioMixerTest, MissingOrBrokenClipLogsOnceAndPlaysSilence) {
  LogCapture log;
  const ClipId missing = mixer_.LoadClip("no_such_sound");
  const ClipId broken = mixer_.LoadClipFromWav("RIFF....not a wav", "broken");
  EXPECT_EQ(missing, kInvalidClip);
  EXPECT_EQ(broken, kInvalidClip);
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_TRUE(log.Contains("no_such_sound"));
  mixer_.PlayOneShot(0, missing, 1);
  mixer_.PlayDelayed(0, broken, 1, 0);
  std::vector<float> out(512, 1.0f);
  mixer_.MixInto(out.data(), 256);
  for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST(AudioMixer, WithoutADeviceEveryCallIsHarmless) {
  Debug::SetStderrEnabled(false);
  AudioMixer mixer;  // never opened, as when no device could be had
  EXPECT_EQ(mixer.LoadClip("tap"), kInvalidClip);
  mixer.PlayOneShot(0, 0, 1);
  mixer.PlayDelayed(0, 0, 1, 0.5f);
  mixer.Pause(0);
  mixer.Resume(0);
  mixer.Stop(0);
  std::vector<float> out(64, 1.0f);
  mixer.MixInto(out.data(), 32);
  EXPECT_EQ(out, std::vector<float>(64, 0.0f));
  Debug::SetStderrEnabled(true);
}

}  // namespace
}  // namespace lp::audio
