// The play screen: the start button starts the run, labels show money and level, the joystick
// follows the finger; the win panel pays its reward exactly once (plain or tripled after a
// rewarded ad) and moves on to the next level; the fail panel retries or skips after a reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/FlyCoin.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/resources.h"
#include "platform/ui_rect.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "support/engine_fixture.h"
#include "support/fake_ad_service.h"
#include "ui/PlayUI.h"
#include "ui/UNlockUI.h"
#include "vocab/Scenes.h"

namespace {

// Each test starts in a freshly loaded play scene at level 3 with no money and one frame already
// run. Input goes through the engine, rewards through DeliverReward, and time passes only by
// stepping frames, so the waits below are exact frame counts.
class PlayUITest : public lp::test::EngineFixture {
 protected:
  PlayUITest() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    lp::Haptics::SetBackend(&haptics);
    lp::Analytics::SetService(&analytics);
    // The save data and the pending reward callbacks are globals that outlive the engine; without
    // a reset, money or a callback from the test before would show up here.
    G::dc = DataCenter();
    AdsManager::successCallback.clear();
    // Stored before the load, so that the scene comes up at level 3; a win then has to leave 4
    // here.
    prefs().SetInt(G::LEVEL, 3);
    EXPECT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
    manager = GameManager::instance.Get();
    firstScene = manager;
    // Stays null when the scene did not load. A constructor cannot use ASSERT, so the tests check
    // ui first.
    ui = manager ? manager->playUI.Get() : nullptr;
  }
  // By handle, not address: the next scene's controller may be built where the last one was.
  bool SceneReloaded() const { return !firstScene && GameManager::instance; }
  // The recorders are members of this class and are destroyed before the base class tears down the
  // engine, so they are detached here while they still exist.
  ~PlayUITest() override {
    AdsManager::successCallback.clear();
    lp::Analytics::SetService(nullptr);
    lp::Haptics::SetBackend(nullptr);
  }
  size_t CompletesOf(const std::string& level) const {
    size_t n = 0;
    for (const lp::AnalyticsEvent& e : analytics.events)
      n += e.kind == "progression" && e.status == "complete" && e.progression == level;
    // Each match adds 1: the level name must be equal in full, so "Level3" does not count
    // "Level30".
    return n;
  }
  static glm::vec2 CentreOf(const lp::Component& widget) {
    const lp::RectTransform* rect = widget.GetComponent<lp::RectTransform>();
    const lp::UiRect r = rect ? rect->Rect() : lp::UiRect{};
    // The middle of the rect is taken in the widget's own space and then transformed, so a pivot
    // off the centre or a scaled parent does not move the tap off the widget.
    return glm::vec2(
        widget.GetTransform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f}));
  }
  // Press and release each get a frame of their own, so the UI sees both states. A tap therefore
  // adds two frames, about 0.03 s, to a test's timeline.
  void Tap(glm::vec2 at) {
    engine().Input().MouseMove(at);
    engine().Input().MouseButton(0, true);
    Step();
    engine().Input().MouseButton(0, false);
    Step();
  }
  // Rounds to the nearest frame, so a product just under a whole number loses none: 4.1 s is 246
  // frames and 0.33 s is 20.
  void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }
  // What the ad manager's frame tick does once the ad service reports a reward.
  static void DeliverReward() {
    // Copied and cleared before the calls, so a callback may add a new one without disturbing the
    // loop or having it wiped.
    const auto pending = AdsManager::successCallback;
    AdsManager::successCallback.clear();
    for (const auto& callback : pending)
      if (callback) callback();
  }
  lp::Button* NoThanksButton() const {
    // The label is a child of the button, so the button is found on its parent.
    return ui->nothankTxt->GetTransform().Parent()->Owner().GetComponent<lp::Button>();
  }
  int CoinsInFlight() {
    lp::SceneObject* canvas = lp::FindObject("Canvas");
    // Without a canvas the answer is -1, which no test can take for "no coins left".
    return canvas ? static_cast<int>(canvas->GetComponentsInChildren<FlyCoin>().size()) : -1;
  }
  // Opens the win panel as a finale does and waits until its no-thanks button can be pressed.
  void WinAndWaitForNoThanks(const std::string& reward) {
    manager->GameStart();
    ui->WinUI(reward);
    // The reveal ends 4 s after the panel opens; 4.1 s leaves six frames to spare.
    Seconds(4.1f);
  }

  lp::RecordingHaptics haptics;
  lp::MemoryAnalytics analytics;
  GameManager* manager = nullptr;
  // Turns null once the first scene's manager is gone, which is half of what SceneReloaded checks.
  lp::Weak<GameManager> firstScene;
  PlayUI* ui = nullptr;
};

TEST_F(PlayUITest, LabelsShowTheLevelAndTheMoney) {
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->levelText->text, "Level 3");
  EXPECT_EQ(ui->coinText->text, "0");
  manager->AddMoney(1500);
  EXPECT_EQ(ui->coinText->text, "1.5K");
}

TEST_F(PlayUITest, TappingStartBeginsTheRunAndSwapsTheHud) {
  ASSERT_NE(ui, nullptr);
  lp::Button* start = ui->startButton.Get();
  ASSERT_NE(start, nullptr);
  // Goes through the input and the button's own click action, so the scene's wiring is tested
  // along with the handler.
  Tap(CentreOf(*start));
  EXPECT_EQ(manager->gp, GamePhase::Play);
  EXPECT_FALSE(start->Owner().ActiveInHierarchy());
  EXPECT_FALSE(ui->tipText->Owner().ActiveInHierarchy());
  EXPECT_FALSE(ui->levelText->Owner().ActiveInHierarchy());
  EXPECT_TRUE(ui->progress->ActiveInHierarchy());
}

TEST_F(PlayUITest, TapBesideTheButtonDoesNotStart) {
  ASSERT_NE(ui, nullptr);
  // The offset has to clear the button's rect, otherwise this would be a tap on it.
  Tap(CentreOf(*ui->startButton) + glm::vec2(0, 400));
  EXPECT_EQ(manager->gp, GamePhase::Prepare);
}

TEST_F(PlayUITest, JoystickFollowsTheFingerDuringTheRunAndHidesAtRelease) {
  ASSERT_NE(ui, nullptr);
  manager->GameStart();
  RockerPanel* rocker = ui->rockerPanel.Get();
  ASSERT_NE(rocker, nullptr);
  engine().Input().FingerDown(0, {500, 900});
  Step();
  EXPECT_TRUE(rocker->panel->ActiveSelf());
  // The stick has no fixed place: its background moves to where the finger lands.
  EXPECT_NEAR(rocker->rockerBg->GetTransform().Position().x, 500, 1e-3);
  engine().Input().FingerMove(0, {530, 900});
  Step();
  // Only the knob follows the drag, here by 30 from the touch point.
  EXPECT_NEAR(rocker->rocker->GetTransform().Position().x, 530, 1e-3);
  engine().Input().FingerUp(0, {530, 900});
  Step();
  EXPECT_FALSE(rocker->panel->ActiveSelf());
  EXPECT_GT(ui->progressui->fillAmount, 0.0f) << "the run drives the progress bar";
}

// --- win panel -------------------------------------------------------------------------------

TEST_F(PlayUITest, NoThanksCannotBePressedBeforeItsRevealEnds) {
  ASSERT_NE(ui, nullptr);
  manager->GameStart();
  ui->WinUI("100");
  EXPECT_TRUE(ui->winUI->ActiveInHierarchy());
  // Comparing the whole list also proves that the panel gives a single haptic.
  EXPECT_EQ(haptics.events, std::vector<lp::HapticEvent>{lp::HapticEvent::Success});
  // Taps at 1 s, while the label is hidden, and at 3.9 s, while it is still fading in.
  Seconds(1.0f);
  const glm::vec2 noThanks = CentreOf(*NoThanksButton());  // the panel has popped in by now
  EXPECT_EQ(ui->nothankTxt->color.a, 0.0f);
  Tap(noThanks);
  // The first tap took two frames, so this ends at frame 60 + 2 + 150 = 212, about 3.53 s after
  // the panel opened.
  Seconds(2.5f);
  EXPECT_GT(ui->nothankTxt->color.a, 0.0f) << "fading in from 2 s";
  EXPECT_LT(ui->nothankTxt->color.a, 1.0f);
  // Frame 232, about 3.87 s: the tap and its release both fall before the fade ends at frame 240.
  Seconds(0.33f);
  Tap(noThanks);
  EXPECT_FALSE(ui->RewardTaken());
  EXPECT_EQ(CoinsInFlight(), 0);
  Seconds(0.2f);  // past 4 s: the fade has ended
  EXPECT_EQ(ui->nothankTxt->color.a, 1.0f);
  Tap(noThanks);
  EXPECT_TRUE(ui->RewardTaken());
  // A reward of 100 sends out one coin for each 10.
  EXPECT_EQ(CoinsInFlight(), 10);
}

// In these rows the coin count is the base reward divided by 10, rounded down, whichever way it is
// paid: 150 tripled still flies 15 coins but pays 450. A reward of 9 flies none and is paid all
// the same.
struct Payout {
  const char* choice;  // "plain" (no thanks) or "triple" (after a rewarded ad)
  const char* reward;
  int coins;
  int32_t paid;
};

class PayoutTest : public PlayUITest, public testing::WithParamInterface<Payout> {};

TEST_P(PayoutTest, FliesTheBaseCountOfCoinsAndPaysOnceAfterTheFlight) {
  ASSERT_NE(ui, nullptr);
  const Payout& p = GetParam();
  // The wait is needed for the plain choice only, but both run it so that their timing is the
  // same.
  WinAndWaitForNoThanks(p.reward);
  if (std::string(p.choice) == "plain") {
    Tap(CentreOf(*NoThanksButton()));
  } else {
    // Called directly, as no ad service is attached; the press leaves a callback that
    // DeliverReward then runs.
    ui->TripleAdButton();
    EXPECT_EQ(G::dc.GetMoney(), 0) << "nothing is paid before the reward";
    DeliverReward();
    Step();
  }
  EXPECT_EQ(CoinsInFlight(), p.coins);
  Seconds(0.4f);  // still flying
  // Holds for the rows without coins too: their payment waits as long as a flight would.
  EXPECT_EQ(G::dc.GetMoney(), 0);
  // About 0.75 s after the choice, so the payment has to fall between the two checks.
  Seconds(0.35f);  // landed, popped, paid
  EXPECT_EQ(G::dc.GetMoney(), p.paid);
  EXPECT_EQ(ui->coinText->text, G::FormatNum(p.paid));
  EXPECT_EQ(CoinsInFlight(), 0) << "the coins are gone once paid";
  Seconds(0.5f);  // the next level has loaded
  EXPECT_TRUE(SceneReloaded());
  EXPECT_EQ(prefs().GetInt(G::LEVEL), 4);
  // Tearing down the old scene must not pay a second time.
  EXPECT_EQ(G::dc.GetMoney(), p.paid);
}

std::string PayoutName(const testing::TestParamInfo<Payout>& param) {
  // The test framework needs a distinct name for each row, made of letters, digits and
  // underscores; this gives names such as "triple_150".
  return std::string(param.param.choice) + "_" + param.param.reward;
}

// The 9 rows cover the edge where the reward is too small for a single coin.
INSTANTIATE_TEST_SUITE_P(Rewards, PayoutTest,
                         testing::Values(Payout{"plain", "100", 10, 100},
                                         Payout{"triple", "100", 10, 300},
                                         Payout{"plain", "150", 15, 150},
                                         Payout{"triple", "150", 15, 450},
                                         Payout{"plain", "9", 0, 9}, Payout{"triple", "9", 0, 27}),
                         PayoutName);

TEST_F(PlayUITest, RewardIsPaidOncePerLevelHoweverItIsAskedFor) {
  ASSERT_NE(ui, nullptr);
  WinAndWaitForNoThanks("100");
  // Leaves a reward callback pending, so the plain choice below wins over an ad that has not paid
  // yet.
  ui->TripleAdButton();
  const glm::vec2 noThanks = CentreOf(*NoThanksButton());
  Tap(noThanks);
  ui->NoThank();    // a second press that got through anyway
  DeliverReward();  // and the ad's reward arriving late
  Tap(noThanks);
  Seconds(0.9f);
  // Read after the payment but before the next level loads: 100 and not 300, 400 or 200 shows that
  // only the first claim counted.
  EXPECT_EQ(G::dc.GetMoney(), 100);
  Seconds(0.3f);
  EXPECT_EQ(prefs().GetInt(G::LEVEL), 4) << "one level on, not two";
  // Runs well into the new scene, where a late second payment would show.
  Seconds(1.5f);
  EXPECT_EQ(G::dc.GetMoney(), 100);
}

// Once the coins fly, no button of the win panel acts: a triple press in the second before the
// next level loads would play a whole rewarded ad that pays nothing and report it to analytics.
class PaidPanelTest : public PlayUITest, public testing::WithParamInterface<const char*> {
 protected:
  // The ads are marked ready before the service is attached and the manager made, so the manager
  // never meets a service that is not ready. Here a reward takes the real path, from
  // ads.FireReward through AdsManager, and not DeliverReward's shortcut.
  PaidPanelTest() {
    ads.rewardedReady = true;
    ads.interstitialReady = true;
    lp::Ads::SetService(&ads);
    engine().CreateObject("AdsManager")->AddComponent<AdsManager>();
    Step();
  }
  ~PaidPanelTest() override {
    // The manager goes first and gets a frame to be torn down while the service is still attached;
    // only then is the service detached, before the ads member is destroyed.
    if (lp::SceneObject* o = lp::FindObject("AdsManager")) lp::Destroy(o);
    Step();
    lp::Ads::SetService(nullptr);
  }
  lp::Button* PanelButton(const char* method) const {
    // The true argument includes inactive children, since the buttons are looked up before the
    // panel opens. A button is recognised by the method its click action names, not by its place
    // in the scene.
    for (lp::Button* button : ui->winUI->GetComponentsInChildren<lp::Button>(true))
      for (const lp::SceneAction& action : button->onClickActions)
        if (action.method == method) return button;
    return nullptr;
  }
  // Counts what was reported to analytics, apart from what the ad service was asked to do; the
  // test checks both.
  size_t AdShows() const {
    size_t n = 0;
    for (const lp::AnalyticsEvent& e : analytics.events) n += e.kind == "ad" && e.action == "show";
    return n;
  }
  lp::test::FakeAdService ads;
};

TEST_P(PaidPanelTest, NoButtonActsOnceThePayoutHasBegun) {
  ASSERT_NE(ui, nullptr);
  lp::Button* triple = PanelButton("TripleAdButton");
  lp::Button* noThanks = PanelButton("NoThank");
  ASSERT_NE(triple, nullptr);
  ASSERT_NE(noThanks, nullptr);
  WinAndWaitForNoThanks("100");
  const std::string choice = GetParam();
  if (choice == "plain") {
    Tap(CentreOf(*noThanks));
  } else {
    Tap(CentreOf(*triple));
    // The service reports the reward and the manager passes it on in the next frame, hence the
    // step.
    ads.FireReward();
    Step();
  }
  ASSERT_TRUE(ui->RewardTaken());
  // Taken before ClearCalls empties the list, as it is compared at the end of the test.
  const size_t rewardedShows = ads.CountOf("show rewarded");
  const size_t shows = AdShows();
  ads.ClearCalls();
  // Long enough to be past the press but well within the coins' flight, while the panel is still
  // up.
  Seconds(0.2f);
  Tap(CentreOf(*triple));
  Tap(CentreOf(*noThanks));
  // Direct calls skip the interactable flag, so these test the guard inside the methods
  // themselves.
  ui->TripleAdButton();  // a press that got through anyway
  ui->NoThank();
  // The prefix "show" covers rewarded and interstitial ads in one count.
  EXPECT_EQ(ads.CountOf("show"), 0u) << "no ad after the payout began";
  EXPECT_EQ(AdShows(), shows);
  EXPECT_FALSE(triple->interactable);
  EXPECT_FALSE(noThanks->interactable);
  EXPECT_EQ(rewardedShows, choice == "plain" ? 0u : 1u);
  // Past the load of the next level, so a second payment at any point before it would show in the
  // total.
  Seconds(1.5f);
  EXPECT_TRUE(SceneReloaded());
  EXPECT_EQ(G::dc.GetMoney(), choice == "plain" ? 100 : 300);
}

INSTANTIATE_TEST_SUITE_P(Choices, PaidPanelTest, testing::Values("plain", "triple"));

TEST_F(PlayUITest, TripleButtonKeepsOneRewardCallbackHoweverOftenPressed) {
  ASSERT_NE(ui, nullptr);
  WinAndWaitForNoThanks("100");
  // The single callback expected below means that a press replaces what is pending and does not
  // add to it.
  AdsManager::successCallback.push_back([] {});  // something an earlier button left pending
  for (int press = 0; press < 3; ++press) ui->TripleAdButton();
  EXPECT_EQ(AdsManager::successCallback.size(), 1u);
  EXPECT_EQ(CompletesOf("Level3"), 3u) << "one progression event per press, ad or not";
  Seconds(2.0f);
  EXPECT_EQ(G::dc.GetMoney(), 0) << "no reward, no money";
  EXPECT_FALSE(SceneReloaded()) << "and the panel stays";
  DeliverReward();
  // The same margin as in the payout test: the money is in about 0.75 s after the reward.
  Seconds(0.8f);
  EXPECT_EQ(G::dc.GetMoney(), 300);
}

TEST_F(PlayUITest, AReloadInMidFlightStillPaysTheRewardOnce) {
  ASSERT_NE(ui, nullptr);
  WinAndWaitForNoThanks("100");
  Tap(CentreOf(*NoThanksButton()));
  // Before the payment is due, so the reload has to settle a reward that is still in the air.
  Seconds(0.2f);
  ASSERT_GT(CoinsInFlight(), 0);
  manager->ReloadLevel();
  // Gives the requested reload the frames it needs to take effect.
  Step(2);
  ASSERT_TRUE(SceneReloaded());
  EXPECT_EQ(G::dc.GetMoney(), 100);
  EXPECT_EQ(prefs().GetInt(G::LEVEL), 3) << "a reload replays the level";
  EXPECT_EQ(CoinsInFlight(), 0);
  // Longer than a whole flight, so a payment left over from the old scene would have arrived.
  Seconds(2.0f);
  EXPECT_EQ(G::dc.GetMoney(), 100);
  // The payment is in the save record, not only in memory.
  DataCenter reread;
  // A fresh object has no money of its own, so the 100 can only come from the stored record.
  reread.Load();
  EXPECT_EQ(reread.GetMoney(), 100);
}

TEST_F(PlayUITest, CoinsLandOnTheMoneyIconAndThePillBounces) {
  ASSERT_NE(ui, nullptr);
  WinAndWaitForNoThanks("100");
  const glm::vec3 icon = ui->CollectMoneyPosition();  // read once, when the flight starts
  Tap(CentreOf(*NoThanksButton()));
  lp::SceneObject* canvas = lp::FindObject("Canvas");
  std::vector<FlyCoin*> coins = canvas->GetComponentsInChildren<FlyCoin>();
  ASSERT_EQ(coins.size(), 10u);
  const glm::vec3 reward = ui->WinText->GetTransform().Position();
  for (FlyCoin* coin : coins) {
    // Coins start scattered around the reward text, up to range away on each axis.
    EXPECT_LE(std::abs(coin->startPos.x - reward.x), coin->range);
    EXPECT_LE(std::abs(coin->startPos.y - reward.y), coin->range);
  }
  // A moment between landing and payment: the coins have reached the icon and are not yet removed.
  Seconds(0.5f);
  for (FlyCoin* coin : canvas->GetComponentsInChildren<FlyCoin>())
    EXPECT_LT(glm::length(coin->GetTransform().Position() - icon), 1e-3f);
  EXPECT_TRUE(ui->coinTextAnim->Enabled()) << "the first arrival starts the counter's animator";
}

// The money counter counts up as the coins land, one step and one coin sound per coin, and
// ends on the money paid.
TEST_F(PlayUITest, TheMoneyCounterCountsUpCoinByCoinWithASoundEach) {
  ASSERT_NE(ui, nullptr);
  lp::RecordingAudio sound;
  lp::Audio::SetBackend(&sound);
  lp::SceneObject* player = engine().CreateObject("AudioManager");
  // Awake runs inside AddComponent on an active object, so both sources are in place before the
  // AudioManager wakes.
  player->AddComponent<lp::AudioSource>();
  player->AddComponent<lp::AudioSource>();
  player->AddComponent<AudioManager>();
  WinAndWaitForNoThanks("100");
  // Drops the sounds of the start and of the win panel, leaving those of the payout.
  sound.calls.clear();
  Tap(CentreOf(*NoThanksButton()));
  std::vector<std::string> shown;
  for (int frame = 0; frame < 40; ++frame) {
    Step();
    // Looks at the label after every frame and keeps a text only when it differs from the last one
    // kept.
    if (shown.empty() || shown.back() != ui->coinText->text) shown.push_back(ui->coinText->text);
  }
  EXPECT_EQ(shown.back(), "100");
  // Coins that land in the same frame share one visible step, so ten coins may show fewer than ten
  // changes.
  EXPECT_GE(shown.size(), 6u) << "counted up, not one jump";
  // The label stays below 1000 here, so it is plain digits that stoi can read in full.
  for (size_t i = 1; i < shown.size(); ++i)
    EXPECT_LT(std::stoi(shown[i - 1]), std::stoi(shown[i])) << "never counts down";
  EXPECT_EQ(std::count(sound.calls.begin(), sound.calls.end(), "oneshot coin 1"), 10);
  // The backend is a local, so it has to be detached before it goes out of scope. An ASSERT
  // between here and SetBackend would return early and skip this.
  lp::Audio::SetBackend(nullptr);
}

// A player never sees the developer's panel button; the debug option shows it.
TEST_F(PlayUITest, TheDebugButtonShowsOnlyWithTheDebugTools) {
  ASSERT_NE(ui, nullptr);
  ASSERT_TRUE(ui->debugButton);
  EXPECT_FALSE(ui->debugButton->ActiveInHierarchy());
  // Set before the load, as the scene built in the constructor came up without it.
  G::DebugTools = true;
  ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
  Step();
  // The load replaced the scene, so manager and ui point into the old one; the new screen is
  // fetched through the instance.
  PlayUI* reloaded = GameManager::instance ? GameManager::instance->playUI.Get() : nullptr;
  // A global: put back before the ASSERT below, whose early return would leave it on for later
  // tests.
  G::DebugTools = false;
  ASSERT_NE(reloaded, nullptr);
  EXPECT_TRUE(reloaded->debugButton->ActiveInHierarchy());
}

TEST_F(PlayUITest, UnlockPanelPreparesThePictureThenGivesWayToTheWinPanel) {
  ASSERT_NE(ui, nullptr);
  // The picture is chosen by this number, 3 giving "UI/Lip3".
  G::LevelNum = 3;
  ui->UnlockUITrue("100");
  const UNlockUI* unlock = ui->unlockui->GetComponent<UNlockUI>();
  ASSERT_NE(unlock, nullptr);
  EXPECT_EQ(unlock->lipimg->sprite, "UI/Lip3");
  EXPECT_EQ(unlock->lipimgbg->sprite, "UI/Lip3");
  EXPECT_EQ(unlock->text->text, "100");
  // No frame has been run since the call: the unlock panel fills its picture and text and hands
  // over within it.
  EXPECT_FALSE(ui->unlockui->ActiveSelf());
  EXPECT_TRUE(ui->winUI->ActiveSelf());
  EXPECT_EQ(ui->WinText->text, "100");
  EXPECT_EQ(ui->m_iReward, 100);
}

TEST_F(PlayUITest, ARewardThatIsNotANumberPaysNothingAndSaysSo) {
  ASSERT_NE(ui, nullptr);
  ui->WinUI("12abc");
  // The text is refused as a whole; its leading 12 is not taken as the reward.
  EXPECT_EQ(ui->m_iReward, 0);
  EXPECT_TRUE(log().Contains("'12abc' is not a whole number"));
}

// Without any ad service a rewarded-ad button could never pay; with one, both panels offer it.
TEST_F(PlayUITest, PanelsOfferTheirAdButtonsOnlyWithAnAdService) {
  ASSERT_NE(ui, nullptr);
  lp::test::FakeAdService ads;
  for (const bool withService : {true, false}) {
    SCOPED_TRACE(withService ? "an ad service" : "no ad service");
    // Switched before the panels open, as opening is when they decide whether to offer the ad.
    lp::Ads::SetService(withService ? &ads : nullptr);
    ui->WinUI("100");
    ui->FailUI();
    // The win panel is up at once, but the fail panel takes 2 s to open.
    Seconds(2.1f);
    lp::Transform* triple = ui->winUI->GetTransform().Find("Card/TripleButton");
    lp::Transform* skip = ui->failUI->GetTransform().Find("Card/SkipButton");
    ASSERT_NE(triple, nullptr);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(triple->Owner().ActiveInHierarchy(), withService);
    EXPECT_EQ(skip->Owner().ActiveInHierarchy(), withService);
  }
  lp::Ads::SetService(nullptr);
}

// --- fail panel ------------------------------------------------------------------------------

TEST_F(PlayUITest, FailPanelOpensTwoSecondsAfterTheFailureHaptic) {
  ASSERT_NE(ui, nullptr);
  ui->FailUI();
  EXPECT_EQ(haptics.events, std::vector<lp::HapticEvent>{lp::HapticEvent::Failure});
  // Frame 114 of the 120 that make 2 s; the next wait ends at frame 123.
  Seconds(1.9f);
  EXPECT_FALSE(ui->failUI->ActiveSelf());
  Seconds(0.15f);
  EXPECT_TRUE(ui->failUI->ActiveSelf());
}

TEST_F(PlayUITest, RetryReplaysTheSameLevel) {
  ASSERT_NE(ui, nullptr);
  ui->FailUI();
  Seconds(2.1f);
  Tap(CentreOf(
      *ui->failUI->GetTransform().Find("Card/RetryButton")->Owner().GetComponent<lp::Button>()));
  Step();
  // ASSERT, since the lines below read the new scene's manager.
  ASSERT_TRUE(SceneReloaded());
  EXPECT_EQ(GameManager::instance->curLevel, 3);
  EXPECT_EQ(prefs().GetInt(G::LEVEL), 3);
}

TEST_F(PlayUITest, SkipMovesOnOnlyOnceTheRewardArrives) {
  ASSERT_NE(ui, nullptr);
  ui->FailUI();
  Seconds(2.1f);
  // Pressed twice: the second press replaces the pending callback, yet each press is reported to
  // analytics.
  ui->FailNextButton();
  ui->FailNextButton();
  EXPECT_EQ(AdsManager::successCallback.size(), 1u);
  EXPECT_EQ(CompletesOf("Level3"), 2u);
  Seconds(3.0f);
  EXPECT_FALSE(SceneReloaded()) << "no reward, no skip";
  EXPECT_EQ(prefs().GetInt(G::LEVEL), 3);
  DeliverReward();
  // The skip asks for the next level, which takes a frame or two to come up.
  Step(2);
  ASSERT_TRUE(SceneReloaded());
  EXPECT_EQ(GameManager::instance->curLevel, 4);
  EXPECT_EQ(G::dc.GetMoney(), 0) << "skipping pays nothing";
}

TEST_F(PlayUITest, ASkipRewardArrivingAfterARetryDoesNotSkipTheNewTry) {
  ASSERT_NE(ui, nullptr);
  ui->FailUI();
  Seconds(2.1f);
  // Leaves a callback made by the old scene in a static list that outlives it.
  ui->FailNextButton();
  ui->FailRetry();
  Step(2);
  ASSERT_TRUE(SceneReloaded());
  // A handle to the retried scene's manager: a skip would load another scene and turn it null.
  const lp::Weak<GameManager> retry = GameManager::instance;
  DeliverReward();
  Step(2);
  EXPECT_TRUE(retry) << "the retried level is still on";
  EXPECT_EQ(prefs().GetInt(G::LEVEL), 3);
}

TEST_F(PlayUITest, ClosingTheSettingsPanelOnlyHidesIt) {
  ASSERT_NE(ui, nullptr);
  ui->settingUITF(true);
  EXPECT_TRUE(ui->settingUI->ActiveSelf());
  // Takes effect at once, with no frame run between the call and the check.
  ui->settingUITF(false);
  EXPECT_FALSE(ui->settingUI->ActiveSelf());
}

}  // namespace
