// Audio sources: what reaches the backend, and silence without one.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "support/engine_fixture.h"

namespace {

// Checks what an audio source sends to the installed backend, using one that records calls as
// text. The destructor uninstalls it before the member goes away, so no pointer to a dead backend
// is left.
class AudioSourceTest : public lp::test::EngineFixture {
 protected:
  AudioSourceTest() { lp::Audio::SetBackend(&backend); }
  ~AudioSourceTest() override { lp::Audio::SetBackend(nullptr); }
  lp::RecordingAudio backend;
};

TEST_F(AudioSourceTest, OneShotsScaleBySourceVolumeAndDelayedPlayUsesTheClip) {
  auto* source = engine().CreateObject("Sfx")->AddComponent<lp::AudioSource>();
  source->volume = 0.5f;
  source->PlayOneShot("tap");
  // The argument multiplies the source's volume for this shot, 0.5 * 0.5 = 0.25, and leaves the
  // source at 0.5 for the delayed clip.
  source->PlayOneShot("tap", 0.5f);
  source->clip = "tick";
  source->PlayDelayed(0.25f);
  source->Pause();
  source->UnPause();
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"oneshot tap 0.5", "oneshot tap 0.25",
                                                     "delayed tick 0.5 0.25", "pause", "resume"}));
}

TEST_F(AudioSourceTest, DestroyedSourceFallsSilent) {
  lp::SceneObject* object = engine().CreateObject("Music");
  auto* source = object->AddComponent<lp::AudioSource>();
  source->clip = "theme";
  source->Play();
  lp::Destroy(object);
  // Destruction is deferred, so the stop is expected once a frame has run.
  Step();
  EXPECT_EQ(backend.calls.back(), "stop");
}

TEST_F(AudioSourceTest, NoBackendIsSilentAndHarmless) {
  lp::Audio::SetBackend(nullptr);
  auto* source = engine().CreateObject("Sfx")->AddComponent<lp::AudioSource>();
  source->PlayOneShot("tap");
  source->clip = "tap";
  source->Play();
  EXPECT_TRUE(backend.calls.empty());
}

}  // namespace
