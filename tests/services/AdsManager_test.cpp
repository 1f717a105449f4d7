// AdsManager: interstitial pacing, the hand-over of rewards and failures from the ad service's
// handlers to the frame tick, the ad events it sends, and its survival across scene loads.
#include "services/AdsManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/G.h"
#include "core/Messages.h"
#include "game/GameManager.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "services/AudioManager.h"
#include "support/engine_fixture.h"
#include "support/fake_ad_service.h"
#include "ui/PlayUI.h"

namespace {

constexpr float kFrame = lp::test::kFrame;

class AdsManagerTest : public lp::test::EngineFixture {
 protected:
  AdsManagerTest() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    lp::Ads::SetService(&ads);
    lp::Analytics::SetService(&analytics);
    AdsManager::successCallback.clear();
  }
  ~AdsManagerTest() override {
    // The engine outlives this fixture's members; its teardown must not reach the fake.
    lp::Ads::SetService(nullptr);
    lp::Analytics::SetService(nullptr);
    AdsManager::successCallback.clear();
  }

  // A manager that has had its first frame tick.
  AdsManager* MakeManager() {
    AdsManager* m = engine().CreateObject("AdsManager")->AddComponent<AdsManager>();
    Step();
    return m;
  }

  // A game controller with a HUD whose win and fail panels start hidden.
  void MakeGame() {
    lp::SceneObject* hud = engine().CreateObject("HUD");
    ui = hud->AddComponent<PlayUI>();
    winPanel = engine().CreateObject("WinUI", &hud->GetTransform());
    failPanel = engine().CreateObject("FailUI", &hud->GetTransform());
    winPanel->SetActive(false);
    failPanel->SetActive(false);
    ui->winUI = winPanel;
    ui->failUI = failPanel;
    game = engine().CreateObject("GameManager")->AddComponent<GameManager>();
    game->playUI = ui;
  }
  // A level reaches its finish and the next one's start screen shows: the natural break at which
  // the automatic interstitial may come.
  void BetweenLevels() {
    game->SetPhase(GamePhase::GameOver);
    Step();
    game->SetPhase(GamePhase::Prepare);
  }

  std::vector<lp::AnalyticsEvent> AdEvents(const std::string& action) const {
    std::vector<lp::AnalyticsEvent> found;
    for (const lp::AnalyticsEvent& e : analytics.events)
      if (e.kind == "ad" && e.action == action) found.push_back(e);
    return found;
  }

  // Steps frames until `seconds` of game time have passed, calling `each` after every frame.
  template <class F>
  void RunFor(float seconds, F&& each) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) {
      Step();
      each();
    }
  }

  lp::test::FakeAdService ads;
  lp::MemoryAnalytics analytics;
  PlayUI* ui = nullptr;
  GameManager* game = nullptr;
  lp::SceneObject* winPanel = nullptr;
  lp::SceneObject* failPanel = nullptr;
};

// ---- pacing ----

TEST_F(AdsManagerTest, ARequestFollowsThePacingRuleAtEveryTimerValue) {
  struct Case {
    const char* name;
    float timerOffset;  // relative to the interval
    bool ready;
    bool shows;
    bool asksForLoad;
  };
  const Case cases[] = {
      {"not due, ready", -1.0f, true, false, false},
      {"exactly due, ready", 0.0f, true, false, false},
      {"exactly due, nothing ready", 0.0f, false, false, false},
      {"past due, ready", 0.01f, true, true, false},
      {"past due, nothing ready", 0.01f, false, false, true},
  };
  AdsManager* m = MakeManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ads.interstitialReady = c.ready;
    ads.ClearCalls();
    analytics.events.clear();
    const float timer = m->aimInterstitialAdTime + c.timerOffset;
    m->InterstitialAdTime = timer;
    m->showInterstitialVideo("Next_Interstitial");
    EXPECT_EQ(ads.CountOf("show interstitial"), c.shows ? 1u : 0u);
    EXPECT_EQ(ads.CountOf("load interstitial"), c.asksForLoad ? 1u : 0u);
    EXPECT_EQ(AdEvents("show").size(), c.shows ? 1u : 0u);
    EXPECT_FLOAT_EQ(m->InterstitialAdTime, c.shows ? 0.0f : timer);
  }
}

TEST_F(AdsManagerTest, NothingInTheFirstIntervalThenInterstitialsAtLeastAnIntervalApart) {
  MakeGame();
  ads.interstitialReady = true;
  AdsManager* m = MakeManager();
  const double firstTick = engine().Now();
  BetweenLevels();
  std::vector<double> shows;
  size_t seen = 0;
  // The automatic request runs every frame; a button asks every frame as well.
  RunFor(100.0f, [&] {
    m->showInterstitialVideo("Next_Interstitial");
    for (; seen < ads.CountOf("show interstitial"); ++seen) shows.push_back(engine().Now());
  });
  ASSERT_EQ(shows.size(), 3u);
  EXPECT_GT(shows[0] - firstTick, 30.0 - kFrame);
  for (size_t i = 1; i < shows.size(); ++i) EXPECT_GE(shows[i] - shows[i - 1], 30.0 - 1e-3);
  // Each show sent exactly one event; the automatic one names "Interstitial".
  const auto showEvents = AdEvents("show");
  ASSERT_EQ(showEvents.size(), 3u);
  EXPECT_EQ(showEvents[0].adType, "interstitial");
  EXPECT_EQ(showEvents[0].placement, "Interstitial");
}

TEST_F(AdsManagerTest, ARewardRestartsTheInterval) {
  MakeGame();
  ads.interstitialReady = true;
  MakeManager();
  BetweenLevels();
  RunFor(20.0f, [] {});
  ads.FireReward();
  Step();  // the tick that hands the reward over
  const double rewardAt = engine().Now();
  double firstShow = 0;
  RunFor(40.0f, [&] {
    if (firstShow == 0 && ads.CountOf("show interstitial") > 0) firstShow = engine().Now();
  });
  ASSERT_GT(firstShow, 0);
  EXPECT_GE(firstShow - rewardAt, 30.0 - kFrame);
  EXPECT_LT(firstShow - rewardAt, 30.0 + 3 * kFrame);
}

// Ad networks and web portals allow interstitials only at natural breaks: the automatic one,
// however long due, waits for the start screen after a level and never breaks into a run, a
// finale or the first start screen.
TEST_F(AdsManagerTest, TheAutomaticInterstitialWaitsForTheStartScreenAfterALevel) {
  using P = GamePhase;
  struct Case {
    const char* where;
    std::vector<GamePhase> phases;  // the last one is where the interval falls due
    bool shows;
  };
  const Case cases[] = {
      {"the first start screen", {P::Prepare}, false},
      {"the first run", {P::Prepare, P::Play}, false},
      {"a finale", {P::Play, P::GameOver}, false},
      {"the start screen after a level", {P::Play, P::GameOver, P::Prepare}, true},
      {"the run after that", {P::Play, P::GameOver, P::Prepare, P::Play}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    RestartEngine();
    MakeGame();
    ads.interstitialReady = true;
    ads.ClearCalls();
    analytics.events.clear();
    AdsManager* m = MakeManager();
    for (GamePhase phase : c.phases) {
      game->SetPhase(phase);
      Step();
    }
    m->InterstitialAdTime = m->aimInterstitialAdTime + 1;
    RunFor(5.0f, [] {});
    EXPECT_EQ(ads.CountOf("show interstitial"), c.shows ? 1u : 0u);
    EXPECT_EQ(AdEvents("show").size(), c.shows ? 1u : 0u);
    // The panels' buttons keep their paced requests wherever the automatic one waits.
    if (!c.shows) {
      m->showInterstitialVideo("Next_Interstitial");
      EXPECT_EQ(ads.CountOf("show interstitial"), 1u);
    }
  }
}

TEST_F(AdsManagerTest, NoAutomaticRequestWhileAResultPanelIsShownButItsButtonIsPaced) {
  struct Case {
    const char* panel;
    const char* button;
  };
  for (const Case c : {Case{"win", "Next_Interstitial"}, Case{"fail", "FailRetry_Interstitial"}}) {
    SCOPED_TRACE(c.panel);
    RestartEngine();
    MakeGame();
    (std::string(c.panel) == "win" ? winPanel : failPanel)->SetActive(true);
    ads.interstitialReady = true;
    ads.ClearCalls();
    analytics.events.clear();
    AdsManager* m = MakeManager();
    RunFor(45.0f, [] {});
    EXPECT_EQ(ads.CountOf("show interstitial"), 0u);
    EXPECT_TRUE(AdEvents("show").empty());
    m->showInterstitialVideo(c.button);  // due: the button shows one
    EXPECT_EQ(ads.CountOf("show interstitial"), 1u);
    m->showInterstitialVideo(c.button);  // and at once after, it is not due any more
    EXPECT_EQ(ads.CountOf("show interstitial"), 1u);
    ASSERT_EQ(AdEvents("show").size(), 1u);
    EXPECT_EQ(AdEvents("show")[0].placement, c.button);
  }
}

TEST_F(AdsManagerTest, AnInterstitialVideoEndRestartsTheTimerAndAsksForTheNextAd) {
  AdsManager* m = MakeManager();
  m->InterstitialAdTime = 25;
  ads.ClearCalls();
  ads.FireInterstitial([](lp::InterstitialAdHandlers& h) { h.videoEnded("i0"); });
  EXPECT_EQ(ads.CountOf("load interstitial"), 1u);
  m->showInterstitialVideo("Next_Interstitial");  // the reset counts before the next request
  EXPECT_LT(m->InterstitialAdTime, 1.0f);
  Step();
  EXPECT_LT(m->InterstitialAdTime, 2 * kFrame + 1e-6f);
}

// ---- events ----

TEST_F(AdsManagerTest, AdEventsCarryTheStoredLevelAndZeroOnAFreshInstall) {
  struct Case {
    bool stored;
    int32_t level;
    const char* text;
  };
  AdsManager* m = MakeManager();
  ads.rewardedReady = true;
  for (const Case c : {Case{false, 0, "0"}, Case{true, 7, "7"}}) {
    SCOPED_TRACE(c.text);
    if (c.stored) prefs().SetInt(G::LEVEL, c.level);
    Step();
    analytics.events.clear();
    m->showRewardedVideo("AdTriple_Reward");
    const auto shows = AdEvents("show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0], (lp::AnalyticsEvent{"ad", "", "", "", "show", "rewarded_video", c.text,
                                            "AdTriple_Reward"}));
  }
}

TEST_F(AdsManagerTest, ClicksAreReportedWithTheirOwnPlacements) {
  prefs().SetInt(G::LEVEL, 4);
  MakeManager();
  ads.FireRewarded([](lp::RewardedAdHandlers& h) { h.clicked("r0"); });
  ads.FireInterstitial([](lp::InterstitialAdHandlers& h) { h.clicked("i0"); });
  const auto clicks = AdEvents("clicked");
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].adType, "rewarded_video");
  EXPECT_EQ(clicks[0].placement, "Reward_Onclick");
  EXPECT_EQ(clicks[0].adNetwork, "4");
  EXPECT_EQ(clicks[1].adType, "interstitial");
  EXPECT_EQ(clicks[1].placement, "Interstitial_Onclick");
}

TEST_F(AdsManagerTest, PlacementIdsNeverReachTheLogInFull) {
  AdsManager* m = MakeManager();
  const std::string rewardedId = m->adsRewardedId, interstitialId = m->adsInterstitialId;
  ASSERT_EQ(rewardedId.size(), 14u);  // read from the configuration
  ads.FireRewarded([&](lp::RewardedAdHandlers& h) {
    h.loaded(rewardedId);
    h.loadFailed(rewardedId, {1001, "no fill"});
    h.videoStarted({{"placementId", rewardedId}});
  });
  ads.FireInterstitial([&](lp::InterstitialAdHandlers& h) { h.loaded(interstitialId); });
  EXPECT_TRUE(log().Contains("Developer callback onAdLoad :" + rewardedId.substr(0, 4)));
  EXPECT_TRUE(log().Contains("--erg.code:1001--msg:no fill"));
  EXPECT_TRUE(log().Contains("Developer onAdVideoStartEvent------->{\"placementId\":"));
  EXPECT_EQ(log().Count(rewardedId), 0u);
  EXPECT_EQ(log().Count(interstitialId), 0u);
}

// ---- hand-over ----

TEST_F(AdsManagerTest, RewardedNotReadyShowsTheToastAsksForALoadAndKeepsTheCallback) {
  AdsManager* m = MakeManager();
  int paid = 0;
  AdsManager::successCallback.push_back([&] { ++paid; });
  ads.ClearCalls();
  m->showRewardedVideo("AdTriple_Reward");
  Step(5);
  EXPECT_EQ(log().Count(Messages::NO_ADS), 1u);
  EXPECT_EQ(ads.Calls(), (std::vector<std::string>{"load rewarded " + m->adsRewardedId}));
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(AdsManager::successCallback.size(), 1u);
  EXPECT_TRUE(AdEvents("show").empty());
}

TEST_F(AdsManagerTest, AFailedShowBecomesOneToastInTheNextTick) {
  struct Case {
    const char* name;
    std::function<void(lp::test::FakeAdService&)> fire;
  };
  const Case cases[] = {
      {"rewarded video failed to play",
       [](lp::test::FakeAdService& a) {
         a.FireRewarded([](lp::RewardedAdHandlers& h) { h.videoPlayFailed({1003, "broken"}); });
       }},
      {"interstitial failed to show",
       [](lp::test::FakeAdService& a) {
         a.FireInterstitial([](lp::InterstitialAdHandlers& h) { h.showFailed("i0"); });
       }},
  };
  AdsManager* m = MakeManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().Clear();
    c.fire(ads);
    EXPECT_TRUE(m->IsPlayFailPending());
    EXPECT_EQ(log().Count(Messages::NO_ADS), 0u);  // the handler itself shows nothing
    Step(3);
    EXPECT_EQ(log().Count(Messages::NO_ADS), 1u);
    EXPECT_FALSE(m->IsPlayFailPending());
  }
}

TEST_F(AdsManagerTest, ARewardRunsTheGameCallbackThenTheRewardStepInTheNextTick) {
  prefs().SetInt(G::LEVEL, 3);
  AdsManager* m = MakeManager();
  m->InterstitialAdTime = 12;
  std::vector<std::string> order;
  AdsManager::successCallback.push_back([&] {
    order.push_back("game; reward events so far " +
                    std::to_string(AdEvents("reward_received").size()));
  });
  ads.FireReward();
  EXPECT_TRUE(order.empty());  // nothing reaches the game from the handler
  EXPECT_TRUE(m->IsSuccessCallbackPending());
  Step();
  EXPECT_EQ(order, (std::vector<std::string>{"game; reward events so far 0"}));
  const auto rewards = AdEvents("reward_received");
  ASSERT_EQ(rewards.size(), 1u);
  EXPECT_EQ(rewards[0].placement, "Reward_RewardReceived");
  EXPECT_EQ(rewards[0].adNetwork, "3");
  EXPECT_LT(m->InterstitialAdTime, 2 * kFrame);
  EXPECT_TRUE(AdsManager::successCallback.empty());
  EXPECT_FALSE(AdsManager::isCanPlayAd);
  Step(10);
  EXPECT_EQ(order.size(), 1u);  // paid once
}

TEST_F(AdsManagerTest, ARewardWithNoCallbackStillRestartsTheTimerAndIsReported) {
  AdsManager* m = MakeManager();
  m->InterstitialAdTime = 20;
  ads.FireReward();
  Step();
  EXPECT_LT(m->InterstitialAdTime, 2 * kFrame);
  EXPECT_EQ(AdEvents("reward_received").size(), 1u);
}

// Rewards fired from another thread while the frame loop runs: each is paid exactly once, on the
// frame thread, the game's callback before the reward step. (Run under the thread sanitizer.)
TEST_F(AdsManagerTest, RewardsFromAnotherThreadArePaidOnceEachOnTheFrameThread) {
  constexpr int kRewards = 200;
  MakeManager();
  const std::thread::id frameThread = std::this_thread::get_id();
  std::atomic<int> fired{0};
  std::atomic<bool> armed{false};
  int paid = 0;
  bool allOnFrameThread = true;
  bool gameBeforeStep = true;
  std::thread service([&] {
    for (int i = 0; i < kRewards; ++i) {
      while (!armed.load()) std::this_thread::yield();  // the button was pressed
      armed = false;
      ads.FireReward();
      ++fired;
    }
  });
  for (int i = 0; i < kRewards; ++i) {
    AdsManager::successCallback.clear();
    AdsManager::successCallback.push_back([&, i] {
      ++paid;
      allOnFrameThread = allOnFrameThread && std::this_thread::get_id() == frameThread;
      gameBeforeStep = gameBeforeStep && AdEvents("reward_received").size() == size_t(i);
    });
    armed = true;
    // Frames run while the service works; bounded so a lost reward fails instead of hanging.
    for (int frame = 0; frame < 100000 && paid == i; ++frame) Step();
    ASSERT_EQ(paid, i + 1) << "reward " << i << " was not paid";
  }
  service.join();
  Step(3);
  EXPECT_EQ(fired.load(), kRewards);
  EXPECT_EQ(paid, kRewards);
  EXPECT_TRUE(allOnFrameThread);
  EXPECT_TRUE(gameBeforeStep);
  EXPECT_EQ(AdEvents("reward_received").size(), size_t(kRewards));
}

// A burst of rewards from another thread with no pauses: however they fall between frames, every
// one sends its reward-received step exactly once.
TEST_F(AdsManagerTest, ABurstOfForeignRewardsLosesAndRepeatsNone) {
  constexpr int kRewards = 500;
  MakeManager();
  std::atomic<bool> done{false};
  std::thread service([&] {
    for (int i = 0; i < kRewards; ++i) {
      ads.FireReward();
      ads.FireInterstitial([](lp::InterstitialAdHandlers& h) { h.videoEnded("i0"); });
    }
    done = true;
  });
  while (!done) Step();
  service.join();
  Step();
  EXPECT_EQ(AdEvents("reward_received").size(), size_t(kRewards));
}

// ---- lifetime ----

TEST_F(AdsManagerTest, ACopyInAReloadedSceneRemovesItselfAndTheFirstKeepsItsTimer) {
  const std::string keys = *lp::Resources::LoadText("config/ad_keys");
  WriteAsset("config/ad_keys.json", keys);
  WriteAsset("scenes/Services.json", R"({"objects": [
    {"name": "AdsManager", "components": [{"type": "AdsManager"}]},
    {"name": "AudioManager", "components": [{"type": "AudioSource"}, {"type": "AudioSource"},
                                            {"type": "AudioManager"}]}]})");
  ASSERT_TRUE(engine().LoadSceneNow("Services"));
  Step(90);  // 1.5 s
  AdsManager* first = AdsManager::Instance.Get();
  AudioManager* firstAudio = AudioManager::instance.Get();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(firstAudio, nullptr);
  const float timer = first->InterstitialAdTime;
  EXPECT_GT(timer, 1.4f);
  for (int reload = 0; reload < 2; ++reload) {
    ASSERT_TRUE(engine().LoadSceneNow("Services"));
    Step(2);
  }
  EXPECT_EQ(AdsManager::Instance.Get(), first);
  EXPECT_EQ(AudioManager::instance.Get(), firstAudio);
  size_t managers = 0, players = 0;
  for (lp::SceneObject* root : engine().Roots()) {
    managers += root->GetComponentsInChildren<AdsManager>(true).size();
    players += root->GetComponentsInChildren<AudioManager>(true).size();
  }
  EXPECT_EQ(managers, 1u);
  EXPECT_EQ(players, 1u);
  EXPECT_GE(first->InterstitialAdTime, timer);
  // The copies' teardown left the first manager's subscriptions in place.
  EXPECT_TRUE(ads.HasHandlers());
  ads.FireReward();
  Step();
  EXPECT_EQ(AdEvents("reward_received").size(), 1u);
}

}  // namespace
