// Ad pacing, the ad service's handlers and the hand-over of their results to the frame tick.
#include "services/AdsManager.h"

#include <nlohmann/json.hpp>
#include <type_traits>

#include "core/G.h"
#include "core/GameFlow.h"
#include "core/Messages.h"
#include "core/ToastManager.h"
#include "platform/engine.h"
#include "platform/game_time.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene_loader.h"
#include "services/AdKeys.h"
#include "services/SDKManager.h"

lp::Weak<AdsManager> AdsManager::Instance;
std::vector<std::function<void()>> AdsManager::successCallback;
std::atomic<bool> AdsManager::isCanPlayAd{true};

namespace {

lp::AdService& Service() { return lp::Ads::Service(); }

// Placement ids are account values: the log shows them masked, in the lines and inside the
// callback information.
std::string Masked(const std::string& placementId) { return lp::MaskedId(placementId); }

// Text from the ad service may hold invalid UTF-8, on which a plain dump throws; the replace
// handler writes a substitute character instead. The indent of -1 keeps the result on one log
// line.
std::string Dump(const nlohmann::json& j) {
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Masks by comparing values, not keys, so a placement id is hidden under whatever key the service
// sends it. The ids are read without the lock, which relies on loadVideo having stored them before
// it attached the handlers.
std::string InfoJson(const AdsManager::Handover& h, const lp::AdInfo& info) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, value] : info) {
    const bool isId = value == h.adsRewardedId || value == h.adsInterstitialId;
    j[key] = isId && !value.empty() ? Masked(value) : value;
  }
  return Dump(j);
}

std::string ErrorText(const std::string& placementId, const lp::AdError& error) {
  return Masked(placementId) + "--erg.code:" + std::to_string(error.code) +
         "--msg:" + error.message;
}

}  // namespace

AdsManager::AdsManager() {
  const AdKeys keys = AdKeys::Load();
  adsRewardedId = keys.rewardedPlacementId;
  adsInterstitialId = keys.interstitialPlacementId;
}

AdsManager::~AdsManager() = default;

void AdsManager::Awake() {
  if (!Instance) {
    Instance = this;
  } else if (Instance.Get() != this) {
    // A copy from a reloaded scene: the first manager keeps its timer and subscriptions.
    isCopy_ = true;
    // Start tests isCopy_, so a copy attaches no handlers and requests no ads even if Start still
    // runs after this call.
    lp::Destroy(&Owner());
  }
}

void AdsManager::Start() {
  if (isCopy_) return;
  loadVideo();
  lp::Engine::Get().DontDestroyOnLoad(&Owner());
}

void AdsManager::OnDestroy() {
  // A copy returns from Start before loadVideo, so its attached_ is still false. Without this
  // test, removing the copy would detach the handlers of the first manager.
  if (!attached_) return;
  // After these return no handler is running, so nothing outlives the hand-over's owner
  // (the handlers hold the hand-over themselves, but the reward step reads Instance).
  Service().SetRewardedHandlers({});
  Service().SetInterstitialHandlers({});
  attached_ = false;
}

void AdsManager::loadVideo() {
  {
    // The ids must be in the hand-over before any handler is set, because the handlers read them
    // there without taking the lock.
    std::lock_guard<std::mutex> hold(handover_->lock);
    handover_->adsRewardedId = adsRewardedId;
    handover_->adsInterstitialId = adsInterstitialId;
  }
  // Each lambda captures this shared pointer by value and none captures the manager. A handler
  // that is called late therefore still has a valid hand-over to write to.
  const std::shared_ptr<Handover> h = handover_;
  lp::RewardedAdHandlers rewarded;
  rewarded.loaded = [h](const std::string& id) { onAdLoad(*h, id); };
  rewarded.loadFailed = [h](const std::string& id, const lp::AdError& e) {
    onAdLoadFail(*h, id, e);
  };
  rewarded.videoStarted = [h](const lp::AdInfo& info) { onAdVideoStartEvent(*h, info); };
  rewarded.videoEnded = [h](const lp::AdInfo& info) { onAdVideoEndEvent(*h, info); };
  rewarded.videoPlayFailed = [h](const lp::AdError& e) { onAdVideoPlayFail(*h, e); };
  rewarded.clicked = [h](const std::string& id) { onAdClick(*h, id); };
  rewarded.rewarded = [h](const lp::AdInfo& info) { onReward(*h, info); };
  rewarded.closed = [h](const lp::AdInfo& info) { onAdVideoClosedEvent(*h, info); };
  Service().SetRewardedHandlers(std::move(rewarded));
  attached_ = true;
  // The first request comes after the handlers are attached, so its loaded or loadFailed result
  // has somewhere to go. The interstitial half below keeps the same order.
  LoadRewardAdVideo();

  lp::InterstitialAdHandlers interstitial;
  interstitial.loaded = [h](const std::string& id) { onAdLoadInterstitial(*h, id); };
  interstitial.loadFailed = [h](const std::string& id, const lp::AdError& e) {
    onAdLoadFailInterstitial(*h, id, e);
  };
  interstitial.shown = [h](const std::string& id) { onShowInterstitial(*h, id); };
  interstitial.clicked = [h](const std::string& id) { onAdClickInterstitial(*h, id); };
  interstitial.closed = [h](const std::string& id) { onAdCloseInterstitial(*h, id); };
  interstitial.showFailed = [h](const std::string& id) { failVideoShowbackInterstitial(*h, id); };
  interstitial.videoStarted = [h](const std::string& id) {
    startVideoPlaybackInterstitial(*h, id);
  };
  interstitial.videoEnded = [h](const std::string& id) { endVideoPlaybackInterstitial(*h, id); };
  interstitial.videoPlayFailed = [h](const std::string& id) {
    failVideoPlaybackInterstitial(*h, id);
  };
  Service().SetInterstitialHandlers(std::move(interstitial));
  LoadInterstitialAdVideo();
}

// The handlers' counterpart of LoadRewardAdVideo: it takes the id from the hand-over, since a
// handler may run on another thread and must not read the manager's fields. An ad that is already
// loaded is kept and no new one is requested.
void AdsManager::LoadRewarded(const Handover& h) {
  if (Service().IsRewardedReady(h.adsRewardedId)) return;
  Service().LoadRewarded(h.adsRewardedId, {});
}

void AdsManager::LoadInterstitial(const Handover& h) {
  if (Service().IsInterstitialReady(h.adsInterstitialId)) return;
  Service().LoadInterstitial(h.adsInterstitialId, {});
}

void AdsManager::LoadRewardAdVideo() {
  if (Service().IsRewardedReady(adsRewardedId)) return;
  Service().LoadRewarded(adsRewardedId, {});
}

void AdsManager::LoadInterstitialAdVideo() {
  if (Service().IsInterstitialReady(adsInterstitialId)) return;
  Service().LoadInterstitial(adsInterstitialId, {});
}

// Lets showInterstitialVideo honour a video end that was reported after the last Update. The flag
// is read and cleared under one lock, so a reset raised in between can't be lost; the timer
// belongs to the frame thread and is changed outside the lock.
void AdsManager::TakeTimerReset() {
  bool reset = false;
  {
    std::lock_guard<std::mutex> hold(handover_->lock);
    reset = handover_->timerReset;
    handover_->timerReset = false;
  }
  if (reset) InterstitialAdTime = 0;
}

// Only looks: the flag stays raised until Update takes it.
bool AdsManager::IsSuccessCallbackPending() const {
  std::lock_guard<std::mutex> hold(handover_->lock);
  return handover_->isSuccessCallback;
}

bool AdsManager::IsPlayFailPending() const {
  std::lock_guard<std::mutex> hold(handover_->lock);
  return handover_->isPlayFail;
}

// Interstitials wait for a natural break: the start screen of a level after one has ended. Never
// in a run, never while a finale plays (the finish has begun the game-over phase), never at
// launch; ad networks and web portals close the accounts of games that break into play.
bool AdsManager::AtNaturalBreak() const {
  // At launch the phase may already be Prepare, but levelEnded_ is still false, so no ad comes.
  // Once Update has seen a GameOver phase the flag stays set, and from then on the phase alone
  // decides.
  return levelEnded_ && GameFlow::InPhase(GamePhase::Prepare);
}

bool AdsManager::ResultPanelShown() const {
  const GameFlow* flow = GameFlow::Live();
  // With no live flow there is no result panel to wait for, so the answer is false.
  return flow && flow->ResultShown();
}

void AdsManager::Update() {
  curLevel = lp::Prefs::GetInt(G::LEVEL, 0);
  levelEnded_ = levelEnded_ || GameFlow::InPhase(GamePhase::GameOver);
  // The click handlers need just this number for their events and no other data depends on it, so
  // relaxed order is enough.
  handover_->curLevel.store(curLevel, std::memory_order_relaxed);

  // The flag and the steps the handlers appended are taken together, so a raised flag always
  // comes with its reward step.
  bool rewardArrived = false;
  bool playFailed = false;
  bool timerReset = false;
  std::vector<std::function<void()>> rewardSteps;
  {
    // Everything is moved out in one short hold and acted on after the release. The mutex is not
    // recursive: a reward callback that called showInterstitialVideo under this lock would lock it
    // a second time in TakeTimerReset.
    std::lock_guard<std::mutex> hold(handover_->lock);
    rewardArrived = handover_->isSuccessCallback;
    handover_->isSuccessCallback = false;
    rewardSteps.swap(handover_->rewardSteps);
    playFailed = handover_->isPlayFail;
    handover_->isPlayFail = false;
    timerReset = handover_->timerReset;
    handover_->timerReset = false;
  }
  // Done before the frame's time is added below, so the new interval starts counting with this
  // frame.
  if (timerReset) InterstitialAdTime = 0;
  if (rewardArrived) {
    // The steps go behind the callbacks the game installed, so RewardReceived logs and restarts
    // the timer after the player's reward has been given.
    for (auto& step : rewardSteps) successCallback.push_back(std::move(step));
    // Taken out before running, so a callback that installs the next reward keeps it.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(successCallback);
    for (const auto& callback : callbacks)
      if (callback) callback();
  }

  // The timer stops growing once it is past the aim and waits there for a break. The comparison
  // includes equality because showInterstitialVideo refuses a time equal to the aim: at exactly 30
  // one more frame of 0.02 s gives 30.02, which is accepted.
  if (InterstitialAdTime <= aimInterstitialAdTime) InterstitialAdTime += lp::Time::DeltaTime();

  if (playFailed) ShowNoAdTip();

  if (InterstitialAdTime >= aimInterstitialAdTime && AtNaturalBreak() && !ResultPanelShown())
    if (AdsManager* ads = Instance.Get()) ads->showInterstitialVideo("Interstitial");
}

// The same words go to the log, where runs without a screen see them.
void AdsManager::ShowNoAdTip() {
  lp::Debug::Log(Messages::NO_ADS);
  ToastManager::Show(Messages::NO_ADS, 1);
}

// Shows an interstitial only when the interval has passed and one is loaded; otherwise it returns
// without telling the caller. The phase is not checked here: the wait for a natural break is in
// Update, so other callers must choose their moment themselves.
void AdsManager::showInterstitialVideo(const std::string& placement) {
  TakeTimerReset();
  if (InterstitialAdTime <= aimInterstitialAdTime) return;
  // The timer keeps its value here, so Update asks again on each tick while the break lasts and
  // the ad appears once it has loaded.
  if (!Service().IsInterstitialReady(adsInterstitialId)) {
    LoadInterstitialAdVideo();
    return;
  }
  // The interval restarts with the request, not with the ad's close. A show that fails therefore
  // also waits a full interval before the next automatic try.
  InterstitialAdTime = 0;
  lastShowPlacement = placement;
  lp::Debug::Log("Developer show video....");
  SDKManager::LogInterstitial(std::to_string(curLevel), placement);
  Service().ShowInterstitial(adsInterstitialId);
}

// Returning from here says nothing about the reward: that arrives through onReward and is paid out
// by a later Update. When no ad is ready the player gets the toast and a load is started, so a
// later try can succeed. The interstitial interval does not limit this call.
void AdsManager::showRewardedVideo(const std::string& placement) {
  if (Service().IsRewardedReady(adsRewardedId)) {
    lastShowPlacement = placement;
    SDKManager::LogRewardAd(std::to_string(curLevel), placement);
    lp::Debug::Log("Developer show video....");
    Service().ShowRewarded(adsRewardedId);
    return;
  }
  ShowNoAdTip();
  LoadRewardAdVideo();
}

// Static, because the hand-over stores it as a plain function and it must find the manager through
// Instance when it runs. A rewarded ad counts towards the pacing, so the next interstitial waits a
// full interval again. Without a manager the event is still logged, with level 0.
void AdsManager::RewardReceived() {
  AdsManager* manager = Instance.Get();
  if (manager) manager->InterstitialAdTime = 0;
  SDKManager::LogRewardAdRewardReceived(std::to_string(manager ? manager->curLevel : 0),
                                        "Reward_RewardReceived");
}

// ---- rewarded ad handlers (any thread) ----

void AdsManager::onAdLoad(Handover&, const std::string& placementId) {
  lp::Debug::Log("Developer callback onAdLoad :" + Masked(placementId));
}

void AdsManager::onAdLoadFail(Handover&, const std::string& placementId, const lp::AdError& error) {
  lp::Debug::Log("Developer callback onAdLoadFail :" + ErrorText(placementId, error));
}

void AdsManager::onAdVideoStartEvent(Handover& h, const lp::AdInfo& info) {
  // AdOnScreen reads this flag from the frame thread, where AudioManager holds the music by it. It
  // stands alone and guards no other data, so relaxed order suffices.
  h.adOnScreen.store(true, std::memory_order_relaxed);
  lp::Debug::Log("Developer onAdVideoStartEvent------->" + InfoJson(h, info));
}

void AdsManager::onAdVideoEndEvent(Handover& h, const lp::AdInfo& info) {
  lp::Debug::Log("Developer onAdVideoEndEvent------->" + InfoJson(h, info));
  // The next ad is requested when the video ends, without waiting for the close, which gives it
  // more time to load.
  LoadRewarded(h);
}

void AdsManager::onAdVideoPlayFail(Handover& h, const lp::AdError& error) {
  h.adOnScreen.store(false, std::memory_order_relaxed);
  lp::Debug::Log("Developer onAdVideoClosedEvent------->" + Dump(error.message));
  // Taken after the logging, so the frame thread never waits for a log line. The toast can't be
  // shown from here, as this may be another thread; Update shows it when it finds the flag.
  std::lock_guard<std::mutex> hold(h.lock);
  h.isPlayFail = true;
}

void AdsManager::onAdClick(Handover& h, const std::string& placementId) {
  SDKManager::LogRewardAdOnClick(std::to_string(h.curLevel.load(std::memory_order_relaxed)),
                                 "Reward_Onclick");
  lp::Debug::Log("Developer callback onAdClick :" + Masked(placementId));
}

void AdsManager::onReward(Handover& h, const lp::AdInfo& info) {
  lp::Debug::Log("Developer onReward------->" + InfoJson(h, info));
  // The flag and the step are written under the same lock, so Update can't take one without the
  // other. Nothing is paid out on this thread.
  std::lock_guard<std::mutex> hold(h.lock);
  h.isSuccessCallback = true;
  isCanPlayAd = false;
  h.rewardSteps.push_back(&AdsManager::RewardReceived);
}

// Closing grants nothing: an ad closed without a call to onReward only lets the music resume.
void AdsManager::onAdVideoClosedEvent(Handover& h, const lp::AdInfo& info) {
  h.adOnScreen.store(false, std::memory_order_relaxed);
  lp::Debug::Log("Developer onAdVideoClosedEvent------->" + InfoJson(h, info));
}

// ---- interstitial handlers (any thread) ----

void AdsManager::onAdLoadInterstitial(Handover&, const std::string& placementId) {
  lp::Debug::Log("Developer callback onInterstitialAdLoad :" + Masked(placementId));
}

void AdsManager::onAdLoadFailInterstitial(Handover&, const std::string& placementId,
                                          const lp::AdError& error) {
  lp::Debug::Log("Developer callback onInterstitialAdLoadFail :" + ErrorText(placementId, error));
}

void AdsManager::onShowInterstitial(Handover& h, const std::string& placementId) {
  // Raised at the show, whereas a rewarded ad raises it at the video start, so the music is also
  // held for an interstitial that plays no video.
  h.adOnScreen.store(true, std::memory_order_relaxed);
  lp::Debug::Log("Developer callback onInterstitialAdShow :" + Masked(placementId));
}

void AdsManager::onAdClickInterstitial(Handover& h, const std::string& placementId) {
  SDKManager::LogInterstitialOnClick(std::to_string(h.curLevel.load(std::memory_order_relaxed)),
                                     "Interstitial_Onclick");
  lp::Debug::Log("Developer callback onInterstitialAdClick :" + Masked(placementId));
}

void AdsManager::onAdCloseInterstitial(Handover& h, const std::string& placementId) {
  h.adOnScreen.store(false, std::memory_order_relaxed);
  lp::Debug::Log("Developer callback onInterstitialAdClose :" + Masked(placementId));
}

void AdsManager::failVideoShowbackInterstitial(Handover& h, const std::string& placementId) {
  h.adOnScreen.store(false, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> hold(h.lock);
    // Makes the next Update show the no-ads toast. A failure during playback, handled in
    // failVideoPlaybackInterstitial, only clears the screen flag and shows no toast.
    h.isPlayFail = true;
  }
  lp::Debug::Log("Developer callback onInterstitialAdFailedToShow :" + Masked(placementId));
}

void AdsManager::startVideoPlaybackInterstitial(Handover&, const std::string& placementId) {
  lp::Debug::Log("Developer callback onInterstitialAdStartPlayingVideo :" + Masked(placementId));
}

void AdsManager::endVideoPlaybackInterstitial(Handover& h, const std::string& placementId) {
  {
    // InterstitialAdTime is a plain float of the frame thread, so the handler leaves a request
    // instead of writing it. The block releases the lock before the ad service is called below, so
    // a handler run from within that call can take it.
    std::lock_guard<std::mutex> hold(h.lock);
    h.timerReset = true;
  }
  LoadInterstitial(h);
  lp::Debug::Log("Developer callback onInterstitialAdEndPlayingVideo :" + Masked(placementId));
}

void AdsManager::failVideoPlaybackInterstitial(Handover& h, const std::string& placementId) {
  h.adOnScreen.store(false, std::memory_order_relaxed);
  lp::Debug::Log("Developer callback onInterstitialAdFailedToPlayVideo :" + Masked(placementId));
}

LP_REGISTER_COMPONENT(AdsManager, LP_FIELD(AdsManager, adsRewardedId),
                      LP_FIELD(AdsManager, adsInterstitialId),
                      LP_FIELD(AdsManager, aimInterstitialAdTime));
