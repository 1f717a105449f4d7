// The test ad service: load latency, fill modes, watched-to-the-end rewards, clicks, events on
// its own thread, and the consent screens with their stored answer.
#include "app/ads/test_ad_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/ads/ad_overlay.h"
#include "platform/log.h"

namespace lipchain {
namespace {

// Drives the ad service in steps of 1/60 second and compares the exact order of the events its
// handlers report. Attach binds the handlers to a Seen, Tick turns seconds into frames, and
// Seen::Take empties the list so that a check sees just what came after the previous one.
// FrameMode turns the service's own thread off, which makes the timing repeatable; one test turns
// it on again. The consent tests add a file that outlives a service, so that a second service can
// play the next start.
constexpr float kFrame = 1.0f / 60.0f;

// Event names in the order the handlers saw them.
struct Seen {
  std::vector<std::string> events;
  // Gets one entry per Note, like `events`. Take empties `events` alone, so the two lists match by
  // index only as long as Take hasn't been called.
  std::vector<std::thread::id> threads;
  std::mutex lock;
  void Note(const std::string& e) {
    // The handlers may run on the service's thread while the test reads the lists.
    std::lock_guard<std::mutex> hold(lock);
    events.push_back(e);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
};

// The handlers hold `seen` by reference, so it must outlive the service: here it is a fixture
// member, while the services are locals of the tests. The "i " prefix tells interstitial events
// from rewarded ones in the shared list.
void Attach(TestAdService& ads, Seen& seen) {
  lp::RewardedAdHandlers r;
  r.loaded = [&](const std::string&) { seen.Note("loaded"); };
  r.loadFailed = [&](const std::string&, const lp::AdError& e) {
    seen.Note("load failed " + std::to_string(e.code));
  };
  r.videoStarted = [&](const lp::AdInfo&) { seen.Note("started"); };
  r.videoEnded = [&](const lp::AdInfo&) { seen.Note("ended"); };
  r.videoPlayFailed = [&](const lp::AdError& e) {
    seen.Note("play failed " + std::to_string(e.code));
  };
  r.clicked = [&](const std::string&) { seen.Note("clicked"); };
  r.rewarded = [&](const lp::AdInfo&) { seen.Note("reward"); };
  r.closed = [&](const lp::AdInfo&) { seen.Note("closed"); };
  ads.SetRewardedHandlers(std::move(r));
  lp::InterstitialAdHandlers i;
  i.loaded = [&](const std::string&) { seen.Note("i loaded"); };
  i.shown = [&](const std::string&) { seen.Note("i shown"); };
  i.videoEnded = [&](const std::string&) { seen.Note("i ended"); };
  i.closed = [&](const std::string&) { seen.Note("i closed"); };
  i.showFailed = [&](const std::string&) { seen.Note("i show failed"); };
  ads.SetInterstitialHandlers(std::move(i));
}

// The waits in the tests are chosen around these times, so a change here moves the points at which
// loads and countdowns are expected to finish.
TestAdConfig FrameMode(AdFill fill = AdFill::Fill) {
  TestAdConfig c;
  c.fill = fill;
  c.ownThread = false;
  c.latencySeconds = 0.5f;
  c.rewardedSeconds = 2;
  c.interstitialSeconds = 1;
  return c;
}

void Tick(TestAdService& ads, float seconds) {
  // Rounds to the nearest whole frame: 0.4 s becomes 24 ticks. Without the added 0.5, a quotient
  // just below 24 would be cut to 23.
  for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) ads.Tick(kFrame);
}

class TestAdServiceTest : public testing::Test {
 protected:
  // The switch is global, not part of the fixture, so the destructor has to turn it back on for
  // the tests that follow.
  TestAdServiceTest() { lp::Debug::SetStderrEnabled(false); }
  ~TestAdServiceTest() override { lp::Debug::SetStderrEnabled(true); }
  lp::LogCapture log;
  Seen seen;
};

TEST_F(TestAdServiceTest, LoadsCompleteAfterTheLatencyAsTheFillModeSays) {
  struct Case {
    AdFill fill;
    bool ready;
    const char* event;
  };
  for (const Case c :
       {Case{AdFill::Fill, true, "loaded"}, Case{AdFill::NoFill, false, "load failed 1001"},
        Case{AdFill::FailShow, true, "loaded"}}) {
    // A new service for each case keeps an ad loaded in one mode from being ready in the next.
    TestAdService ads(FrameMode(c.fill));
    Attach(ads, seen);
    ads.Initialize("a4f7c2e91b03d6", "key");
    ads.LoadRewarded("r1", {});
    ads.LoadRewarded("r1", {});  // a second request while loading changes nothing
    // 0.4 s stays short of the 0.5 s latency; the 0.2 s ticked further down brings the total to
    // 0.6 s and past it.
    Tick(ads, 0.4f);
    EXPECT_FALSE(ads.IsRewardedReady("r1"));
    EXPECT_TRUE(seen.Take().empty());
    Tick(ads, 0.2f);
    EXPECT_EQ(ads.IsRewardedReady("r1"), c.ready);
    // A list with a single event also shows that the repeated request didn't start a second load.
    EXPECT_EQ(seen.Take(), (std::vector<std::string>{c.event}));
  }
}

TEST_F(TestAdServiceTest, LoadsBeforeStartUpWaitAndAServiceWithoutKeysNeverFills) {
  TestAdService ads(FrameMode());
  Attach(ads, seen);
  // Requested before Initialize and never again, so the ad that is ready at the end must come from
  // this waiting request.
  ads.LoadInterstitial("i1", {});
  Tick(ads, 1);
  EXPECT_TRUE(seen.Take().empty());
  ads.Initialize("", "");
  Tick(ads, 1);
  EXPECT_FALSE(ads.IsInterstitialReady("i1"));
  // One error in all, although the service has been ticked for two seconds by now: the failure
  // isn't logged again each frame.
  EXPECT_EQ(log.Errors().size(), 1u);
  ads.Initialize("a4f7c2e91b03d6", "key");
  Tick(ads, 1);
  EXPECT_TRUE(ads.IsInterstitialReady("i1"));
}

TEST_F(TestAdServiceTest, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
  TestAdService ads(FrameMode());
  Attach(ads, seen);
  ads.Initialize("a4f7c2e91b03d6", "key");
  ads.LoadRewarded("r1", {});
  Tick(ads, 1);
  // Discards the load event, so the list compared below begins with the show.
  seen.Take();
  // Watched: countdown, end and reward, close.
  ads.ShowRewarded("r1");
  EXPECT_FALSE(ads.IsRewardedReady("r1"));  // shown once
  Tick(ads, 1);
  ads.Close();  // no close button yet
  ads.ClickAd();
  // 1 s and 1.1 s together pass the 2 s countdown, so the next Close is accepted where the earlier
  // one was ignored.
  Tick(ads, 1.1f);
  ads.Close();
  Tick(ads, 0.1f);
  EXPECT_FALSE(ads.CoversGame());
  // The single "closed" at the end proves that the early Close had no effect, and the click in
  // between didn't disturb the reward.
  EXPECT_EQ(seen.Take(),
            (std::vector<std::string>{"started", "clicked", "ended", "reward", "closed"}));
  // Left early: closed without a reward.
  ads.LoadRewarded("r1", {});
  Tick(ads, 1);
  seen.Take();
  ads.ShowRewarded("r1");
  Tick(ads, 0.5f);
  ads.Skip();
  // Longer than the whole 2 s countdown, so a reward still running after the skip would show up in
  // the list.
  Tick(ads, 3);
  EXPECT_EQ(seen.Take(), (std::vector<std::string>{"started", "closed"}));
}

TEST_F(TestAdServiceTest, ShowsFailWhenNothingIsReadyOrTheModeSaysSo) {
  // In this mode the loads succeed and the failure comes at the show, which is why both ads are
  // loaded first.
  TestAdService failing(FrameMode(AdFill::FailShow));
  Attach(failing, seen);
  failing.Initialize("a4f7c2e91b03d6", "key");
  failing.LoadRewarded("r1", {});
  failing.LoadInterstitial("i1", {});
  Tick(failing, 1);
  seen.Take();
  failing.ShowRewarded("r1");
  failing.ShowInterstitial("i1");
  failing.ShowRewarded("r1");  // the failed show used the ad up: nothing ready now
  Tick(failing, 0.5f);
  EXPECT_FALSE(failing.CoversGame());
  EXPECT_EQ(seen.Take(),
            (std::vector<std::string>{"play failed 1003", "i show failed", "play failed 1004"}));
}

TEST_F(TestAdServiceTest, AnInterstitialEndsThenClosesFromTheOverlaysCloseButton) {
  TestAdService ads(FrameMode());
  Attach(ads, seen);
  ads.Initialize("a4f7c2e91b03d6", "key");
  ads.LoadInterstitial("i1", {});
  Tick(ads, 1);
  ads.ShowInterstitial("i1");
  // Past the interstitial's 1 s, so the layout is expected to offer a close button.
  Tick(ads, 1.2f);
  const std::optional<AdScreen> screen = ads.CurrentScreen();
  ASSERT_TRUE(screen);
  // The size must be the one passed to PressAdOverlay below, or the computed centre would miss the
  // button.
  const OverlayLayout layout = LayoutFor(*screen, 540, 960);
  ASSERT_GT(layout.close.width, 0);
  const glm::vec2 centre{layout.close.x + layout.close.width / 2,
                         layout.close.y + layout.close.height / 2};
  EXPECT_TRUE(PressAdOverlay(ads, centre, 540, 960));
  Tick(ads, 0.1f);
  EXPECT_FALSE(PressAdOverlay(ads, centre, 540, 960));  // nothing up: the game gets the tap
  EXPECT_EQ(seen.Take(), (std::vector<std::string>{"i loaded", "i shown", "i ended", "i closed"}));
}

TEST_F(TestAdServiceTest, OnItsOwnThreadEventsArriveOnThatThread) {
  TestAdConfig config = FrameMode();
  config.ownThread = true;
  TestAdService ads(config);
  Attach(ads, seen);
  ads.Initialize("a4f7c2e91b03d6", "key");
  ads.LoadRewarded("r1", {});
  // The number of rounds is limited, so a service that never becomes ready fails the assertion
  // below instead of hanging the test. Each round sleeps to let the other thread work.
  for (int i = 0; i < 10000 && !ads.IsRewardedReady("r1"); ++i) {
    ads.Tick(kFrame);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(ads.IsRewardedReady("r1"));
  // The ad can be ready before its event has been delivered, so the queue gets up to 1000 short
  // sleeps to drain.
  for (int i = 0; i < 1000 && ads.PendingEvents() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Read directly under the lock because Take doesn't return the threads. Being declared after
  // `ads`, the lock is released before the service is destroyed.
  std::lock_guard<std::mutex> hold(seen.lock);
  ASSERT_EQ(seen.events, (std::vector<std::string>{"loaded"}));
  EXPECT_NE(seen.threads[0], std::this_thread::get_id());
}

class ConsentTest : public TestAdServiceTest {
 protected:
  ConsentTest() {
    // The process id keeps test processes running side by side from sharing one file.
    file = (std::filesystem::temp_directory_path() /
            ("lipchain_consent_" + std::to_string(::getpid()) + ".txt"))
               .string();
    // Cleared before and after each test, so none starts with an answer left by another.
    std::filesystem::remove(file);
  }
  ~ConsentTest() override { std::filesystem::remove(file); }
  TestAdConfig Config(bool eu) {
    TestAdConfig c = FrameMode();
    c.regionEu = eu;
    c.consentFile = file;
    return c;
  }
  struct Dismissed final : lp::ConsentDismissListener {
    std::atomic<int> count{0};
    void onConsentDismiss() override { ++count; }
  };
  struct Location final : lp::UserLocationListener {
    int location = -99;
    void didGetUserLocation(int l) override { location = l; }
  };
  std::string file;
};

TEST_F(ConsentTest, TheDialogAsksOnceAndItsAnswerIsKeptForTheNextStart) {
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accepted" : "declined");
    std::filesystem::remove(file);
    {
      // Lives in its own block and is gone before `next` is built, so the answer found there has
      // to come from the file.
      TestAdService ads(Config(false));
      auto dismissed = std::make_shared<Dismissed>();
      ads.ShowConsentDialog(dismissed);
      ASSERT_TRUE(ads.CurrentScreen());
      EXPECT_EQ(ads.CurrentScreen()->kind, AdScreen::Kind::ConsentDialog);
      Tick(ads, 1);
      // A second without an answer must not count as a dismissal.
      EXPECT_EQ(dismissed->count, 0);
      ads.Answer(accept);
      Tick(ads, 0.1f);
      EXPECT_EQ(dismissed->count, 1);
      EXPECT_EQ(ads.GetConsentLevel(),
                accept ? lp::AdConsent::LEVEL_PERSONALIZED : lp::AdConsent::LEVEL_NON_PERSONALIZED);
    }
    TestAdService next(Config(false));  // the next start
    EXPECT_EQ(next.GetConsentLevel(),
              accept ? lp::AdConsent::LEVEL_PERSONALIZED : lp::AdConsent::LEVEL_NON_PERSONALIZED);
    auto dismissed = std::make_shared<Dismissed>();
    next.ShowConsentDialog(dismissed);
    Tick(next, 0.1f);
    EXPECT_FALSE(next.CoversGame());
    // With an answer stored no dialog appears, yet the listener is still called, so a caller
    // waiting for the dismissal can go on.
    EXPECT_EQ(dismissed->count, 1);
  }
}

TEST_F(ConsentTest, TheRegionDecidesTheLocationAndTheAuthorisationFollowsTheDialog) {
  TestAdService ads(Config(true));
  auto location = std::make_shared<Location>();
  ads.GetUserLocation(location);
  Tick(ads, 1);
  EXPECT_EQ(location->location, lp::AdConsent::LOCATION_IN_EU);
  ads.ShowConsentDialog(std::make_shared<Dismissed>());
  ads.ShowConsentAuthorization();
  ads.ShowConsentAuthorization();  // asked twice, queued once
  // Answers the dialog, which is first in the queue; the authorization comes up after it.
  ads.Answer(true);
  Tick(ads, kFrame);
  ASSERT_TRUE(ads.CurrentScreen());
  EXPECT_EQ(ads.CurrentScreen()->kind, AdScreen::Kind::Authorization);
  ads.Answer(false);  // the later answer is the one kept
  Tick(ads, kFrame);
  // Nothing is left after two answers, so the repeated authorization request added no third
  // screen.
  EXPECT_FALSE(ads.CoversGame());
  EXPECT_EQ(ads.GetConsentLevel(), lp::AdConsent::LEVEL_NON_PERSONALIZED);
  // Differs from the first service in the region flag alone, so the flag accounts for the other
  // location.
  TestAdService other(Config(false));
  auto elsewhere = std::make_shared<Location>();
  other.GetUserLocation(elsewhere);
  Tick(other, 1);
  EXPECT_EQ(elsewhere->location, lp::AdConsent::LOCATION_NOT_EU);
}

TEST_F(ConsentTest, AnUnreadableStoredAnswerAsksAgain) {
  for (const char* text : {"", "7\n", "yes", "\xff\xfe"}) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the service reads it; trunc removes the previous case's text.
    std::ofstream(file, std::ios::trunc) << text;
    TestAdService ads(Config(false));
    EXPECT_EQ(ads.GetConsentLevel(), lp::AdConsent::LEVEL_UNKNOWN) << text;
  }
}

}  // namespace
}  // namespace lipchain
