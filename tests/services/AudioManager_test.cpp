// AudioManager: effects gated by the sound setting at every call, delayed plays, overlapping
// one-shots, music left alone, and the tap sound without a sound player.
#include "services/AudioManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/G.h"
#include "platform/ads.h"
#include "platform/resources.h"
#include "services/AdsManager.h"
#include "support/engine_fixture.h"
#include "support/fake_ad_service.h"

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

  // Lines of the music source alone: the effects source writes "volume" lines too.
  std::vector<std::string> MusicCalls() {
    std::vector<std::string> lines;
    for (const std::string& call : backend.calls)
      if (call.rfind("loop", 0) == 0 || call == "pause" || call == "resume") lines.push_back(call);
    return lines;
  }
  void Touch() {
    engine().Input().FingerDown(0, {100, 100});
    Step();
    engine().Input().FingerUp(0, {100, 100});
    Step();
  }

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

// The music waits for a touch (a browser lets no page sound before one), then plays once and
// from then on pauses and resumes with the sound setting.
TEST_F(AudioManagerTest, MusicStartsAtTheFirstTouchAndFollowsTheSetting) {
  Step(30);
  EXPECT_TRUE(MusicCalls().empty()) << "no sound before the player touches the screen";
  Touch();
  EXPECT_TRUE(audio->MusicStarted());
  EXPECT_EQ(MusicCalls(), (std::vector<std::string>{"loop music 1 0"}));
  prefs().SetInt(G::AUDIO, 0);
  Step();
  prefs().SetInt(G::AUDIO, 1);
  Step();
  Touch();  // a later touch starts nothing new
  EXPECT_EQ(MusicCalls(), (std::vector<std::string>{"loop music 1 0", "pause", "resume"}));
}

// Switched off before the first touch, the music never starts until it is switched on.
TEST_F(AudioManagerTest, MusicWaitsForTheSettingWhenTouchedWhileOff) {
  prefs().SetInt(G::AUDIO, 0);
  Touch();
  Step(10);
  EXPECT_TRUE(MusicCalls().empty());
  prefs().SetInt(G::AUDIO, 1);
  Step();
  EXPECT_EQ(MusicCalls(), (std::vector<std::string>{"loop music 1 0"}));
}

// An effect turns the music down at once and it comes back once the effect has passed.
TEST_F(AudioManagerTest, MusicDucksUnderAnEffectAndComesBack) {
  Touch();
  Step(5);
  EXPECT_FLOAT_EQ(audio->MusicGain(), 1.0f);
  PlayGameSound(Sound::kCoin);
  Step(6);  // 0.1 s
  EXPECT_LT(audio->MusicGain(), 0.6f);
  EXPECT_LT(music->volume, 0.6f);
  Step(120);
  EXPECT_FLOAT_EQ(audio->MusicGain(), 1.0f);
  EXPECT_FLOAT_EQ(music->volume, 1.0f);
}

class AudioUnderAdsTest : public AudioManagerTest {
 protected:
  AudioUnderAdsTest() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    lp::Ads::SetService(&ads);
    engine().CreateObject("AdsManager")->AddComponent<AdsManager>();
    Step();
  }
  ~AudioUnderAdsTest() override { lp::Ads::SetService(nullptr); }
  lp::test::FakeAdService ads;
};

// Every way a full-screen ad opens holds the music, and every way it goes away gives it back.
TEST_F(AudioUnderAdsTest, MusicHoldsWhileAFullScreenAdIsUp) {
  struct Case {
    const char* name;
    std::function<void(lp::test::FakeAdService&)> open, close;
  };
  const Case cases[] = {
      {"rewarded, closed",
       [](auto& a) { a.FireRewarded([](lp::RewardedAdHandlers& h) { h.videoStarted({}); }); },
       [](auto& a) { a.FireRewarded([](lp::RewardedAdHandlers& h) { h.closed({}); }); }},
      {"rewarded, failed",
       [](auto& a) { a.FireRewarded([](lp::RewardedAdHandlers& h) { h.videoStarted({}); }); },
       [](auto& a) {
         a.FireRewarded([](lp::RewardedAdHandlers& h) { h.videoPlayFailed({1, "x"}); });
       }},
      {"interstitial, closed",
       [](auto& a) { a.FireInterstitial([](lp::InterstitialAdHandlers& h) { h.shown("i"); }); },
       [](auto& a) { a.FireInterstitial([](lp::InterstitialAdHandlers& h) { h.closed("i"); }); }},
      {"interstitial, failed to play",
       [](auto& a) { a.FireInterstitial([](lp::InterstitialAdHandlers& h) { h.shown("i"); }); },
       [](auto& a) {
         a.FireInterstitial([](lp::InterstitialAdHandlers& h) { h.videoPlayFailed("i"); });
       }},
  };
  Touch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.calls.clear();
    c.open(ads);
    Step();
    EXPECT_EQ(MusicCalls(), (std::vector<std::string>{"pause"}));
    c.close(ads);
    Step();
    EXPECT_EQ(MusicCalls(), (std::vector<std::string>{"pause", "resume"}));
  }
}

}  // namespace
