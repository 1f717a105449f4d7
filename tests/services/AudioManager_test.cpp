// AudioManager: effects gated by the sound setting at every call, delayed plays, overlapping
// one-shots, music left alone, and the tap sound without a sound player.
#include "services/AudioManager.h"

#include <gtest/gtest.h>

#include "core/G.h"
#include "support/engine_fixture.h"

namespace {

class AudioManagerTest : public lp::test::EngineFixture {
 protected:
  AudioManagerTest() {
    lp::Audio::SetBackend(&backend);
    lp::SceneObject* o = engine().CreateObject("AudioManager");
    music = o->AddComponent<lp::AudioSource>();
    music->clip = "music";
    music->loop = true;
    effects = o->AddComponent<lp::AudioSource>();
    audio = o->AddComponent<AudioManager>();
    Step();  // Start takes the two sources
    backend.calls.clear();
  }
  ~AudioManagerTest() override { lp::Audio::SetBackend(nullptr); }

  lp::RecordingAudio backend;
  lp::AudioSource* music = nullptr;
  lp::AudioSource* effects = nullptr;
  AudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, TheSourcesAreTheObjectsFirstTwoInOrder) {
  EXPECT_EQ(audio->srcBgm.Get(), music);
  EXPECT_EQ(audio->srcSfx.Get(), effects);
}

TEST_F(AudioManagerTest, EffectsPlayUnlessTheStoredSettingIsZero) {
  struct Case {
    const char* name;
    bool stored;
    int32_t value;
    bool plays;
  };
  const Case cases[] = {{"no setting", false, 0, true},
                        {"off", true, 0, false},
                        {"on", true, 1, true},
                        {"other value", true, 2, true},
                        {"negative", true, -1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs().DeleteAll();
    if (c.stored) prefs().SetInt(G::AUDIO, c.value);
    backend.calls.clear();
    audio->Tap();
    audio->PlaySfx("tick", 0.5f, 0.8f);
    if (c.plays)
      EXPECT_EQ(backend.calls, (std::vector<std::string>{"volume 1", "oneshot tap 1", "volume 0.8",
                                                         "delayed tick 0.8 0.5"}));
    else
      EXPECT_TRUE(backend.calls.empty());
  }
}

TEST_F(AudioManagerTest, QuickTapsOverlapInsteadOfCuttingEachOther) {
  audio->Tap();
  audio->Tap();
  audio->Pick();
  std::vector<std::string> oneShots;
  for (const std::string& call : backend.calls)
    if (call.rfind("oneshot", 0) == 0) oneShots.push_back(call);
  EXPECT_EQ(oneShots,
            (std::vector<std::string>{"oneshot tap 1", "oneshot tap 1", "oneshot pick 1"}));
  // Nothing stopped or replaced the first tap's voice.
  for (const std::string& call : backend.calls) EXPECT_NE(call, "stop");
}

TEST_F(AudioManagerTest, TurningSoundOffSilencesEffectsButLeavesPlayingMusicAlone) {
  audio->PlayBgm();
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"loop music 1 0"}));
  prefs().SetInt(G::AUDIO, 0);
  audio->Tap();
  audio->Tick();
  EXPECT_EQ(backend.calls.size(), 1u);  // no effect, no pause or stop of the music
  audio->PlayBgm();                     // asked while off: pauses
  EXPECT_EQ(backend.calls.back(), "pause");
}

TEST_F(AudioManagerTest, TheTapSoundIsSkippedWithoutASoundPlayer) {
  PlayTapSound();
  EXPECT_EQ(backend.calls.back(), "oneshot tap 1");
  lp::Destroy(&audio->Owner());
  Step();
  backend.calls.clear();
  PlayTapSound();
  EXPECT_TRUE(backend.calls.empty());
}

}  // namespace
