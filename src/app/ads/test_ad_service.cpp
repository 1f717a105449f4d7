/*
 * Plays the part of an ad network inside the program: it loads and shows pretend ads, asks for
 * consent and reports back through handlers and listeners. A request changes state under mutex_
 * and then posts an event; Tick moves time on, ages the front screen and delivers events. A
 * placement goes from None to Loading to Ready and back to None when shown, while screens_ is a
 * queue whose front is the visible screen. handlerMutex_ guards the handler sets and is held while
 * a handler runs. mutex_ is released before that, so a handler may load or show again.
 */
#include "app/ads/test_ad_service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/log.h"

namespace lipchain {

namespace {

// FinishLoad reads an error code of 0 as success, so these must not be zero.
constexpr int kNoFill = 1001;
constexpr int kUnknownPlacement = 1002;
constexpr int kShowFailed = 1003;
constexpr int kNotReady = 1004;

// C files rather than streams, which would bring their locale tables into the web build.
int ReadConsent(const std::string& file) {
  // Whatever cannot be read as a stored choice comes back as LEVEL_UNKNOWN, which makes
  // ShowConsentDialog ask the player.
  if (file.empty()) return lp::AdConsent::LEVEL_UNKNOWN;
  std::FILE* in = std::fopen(file.c_str(), "r");
  if (in == nullptr) return lp::AdConsent::LEVEL_UNKNOWN;  // none yet
  char text[32] = {};
  const bool got = std::fgets(text, sizeof text, in) != nullptr;
  std::fclose(in);
  char* end = nullptr;
  const long level = got ? std::strtol(text, &end, 10) : 0;
  // strtol leaves end at the start of the text when it finds no digits, which tells such text
  // apart from a real 0.
  if (!got || end == text) return lp::AdConsent::LEVEL_UNKNOWN;  // empty or not a number
  // Compared as a long before the cast, so a number too big for int is rejected here and not cut
  // down to some valid level.
  if (level != lp::AdConsent::LEVEL_PERSONALIZED &&
      level != lp::AdConsent::LEVEL_NON_PERSONALIZED) {
    lp::Debug::LogWarning("test ads: consent file '" + file + "' holds " + std::to_string(level) +
                          "; asking again");
    return lp::AdConsent::LEVEL_UNKNOWN;
  }
  return static_cast<int>(level);
}

}  // namespace

TestAdService::TestAdService(TestAdConfig config)
    : config_(std::move(config)), events_(config_.ownThread) {
  consent_ = ReadConsent(config_.consentFile);
}

// The events go first (events_ is the last member): none runs on a half-destroyed service.
TestAdService::~TestAdService() = default;

// ---- event delivery ----

void TestAdService::Post(float delaySeconds, std::function<void()> event) {
  // Callbacks to handlers and listeners all go through this queue and are not made directly by the
  // method that caused them.
  events_.Post(delaySeconds, std::move(event));
}

size_t TestAdService::PendingEvents() const { return events_.Pending(); }

void TestAdService::WaitForDueEvents(double limitSeconds) { events_.WaitForDue(limitSeconds); }

void TestAdService::DispatchRewarded(const std::function<void(lp::RewardedAdHandlers&)>& call) {
  // Held for the whole call, so once a setter has returned, none of the handlers it replaced is
  // still running. The mutex is not recursive: a handler must not set handlers itself.
  std::lock_guard<std::mutex> hold(handlerMutex_);
  call(rewardedHandlers_);
}

void TestAdService::DispatchInterstitial(
    const std::function<void(lp::InterstitialAdHandlers&)>& call) {
  std::lock_guard<std::mutex> hold(handlerMutex_);
  call(interstitialHandlers_);
}

void TestAdService::SetRewardedHandlers(lp::RewardedAdHandlers handlers) {
  std::lock_guard<std::mutex> hold(handlerMutex_);
  rewardedHandlers_ = std::move(handlers);
}

void TestAdService::SetInterstitialHandlers(lp::InterstitialAdHandlers handlers) {
  std::lock_guard<std::mutex> hold(handlerMutex_);
  interstitialHandlers_ = std::move(handlers);
}

lp::AdInfo TestAdService::InfoFor(const std::string& placementId) const {
  return {{"placementId", placementId}, {"adNetwork", "lipchain test ads"}, {"revenue", "0"}};
}

// ---- loading and showing ----

void TestAdService::Initialize(const std::string& appId, const std::string& appKey) {
  std::vector<std::pair<bool, std::string>> waiting;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Loads asked for earlier stay queued on this path, so a later call with both values still
    // starts them.
    if (appId.empty() || appKey.empty()) {
      lp::Debug::LogError("test ads: no app id or key configured; ads stay unavailable");
      return;
    }
    initialized_ = true;
    waiting.swap(loadsBeforeInit_);
  }
  lp::Debug::Log("test ads: started for app " + lp::MaskedId(appId));
  // The list was swapped out under the lock and is replayed after it, because Load locks mutex_
  // itself. If the same placement was queued twice, the second replay finds it Loading and is
  // dropped.
  for (const auto& [rewarded, id] : waiting) Load(rewarded, id);
}

void TestAdService::SetDebugLog(bool enabled) {
  std::lock_guard<std::mutex> hold(mutex_);
  debugLog_ = enabled;
}

bool TestAdService::IsRewardedReady(const std::string& placementId) {
  std::lock_guard<std::mutex> hold(mutex_);
  // find, not the index operator, so that asking about an unknown placement adds no entry for it.
  const auto it = rewarded_.find(placementId);
  return it != rewarded_.end() && it->second == AdState::Ready;
}

bool TestAdService::IsInterstitialReady(const std::string& placementId) {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto it = interstitial_.find(placementId);
  return it != interstitial_.end() && it->second == AdState::Ready;
}

void TestAdService::LoadRewarded(const std::string& placementId, const lp::AdExtras&) {
  Load(true, placementId);
}

void TestAdService::LoadInterstitial(const std::string& placementId, const lp::AdExtras&) {
  Load(false, placementId);
}

// Starts a load whose result FinishLoad reports after the configured delay. A repeated request for
// a placement that is loading or ready is dropped without a callback of its own; the first
// request's result stands for both.
void TestAdService::Load(bool rewarded, const std::string& placementId) {
  float latency = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!initialized_) {  // like a real SDK: loads asked for before start-up wait for it
      loadsBeforeInit_.emplace_back(rewarded, placementId);
      return;
    }
    // An empty id gets no state entry but still goes through the delay, so its failure arrives the
    // same way as other load results.
    if (!placementId.empty()) {
      AdState& state = (rewarded ? rewarded_ : interstitial_)[placementId];
      if (state != AdState::None) return;  // already loading or ready
      state = AdState::Loading;
    }
    latency = config_.fill == AdFill::Slow ? config_.slowLatencySeconds : config_.latencySeconds;
    if (debugLog_) lp::Debug::LogDebug("test ads: loading " + lp::MaskedId(placementId));
  }
  Post(latency, [this, rewarded, placementId] { FinishLoad(rewarded, placementId); });
}

void TestAdService::FinishLoad(bool rewarded, const std::string& placementId) {
  lp::AdError error;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (placementId.empty()) {
      error = {kUnknownPlacement, "unknown placement"};
    } else if (config_.fill == AdFill::NoFill) {
      // The state goes back to None, otherwise Load would take the placement for busy and never
      // try it again.
      error = {kNoFill, "no fill"};
      (rewarded ? rewarded_ : interstitial_)[placementId] = AdState::None;
    } else {
      (rewarded ? rewarded_ : interstitial_)[placementId] = AdState::Ready;
    }
  }
  // The error is still 0 if the load succeeded. mutex_ is free by now, so the loaded handler may
  // show the ad at once.
  if (rewarded) {
    DispatchRewarded([&](lp::RewardedAdHandlers& h) {
      if (error.code == 0 && h.loaded) h.loaded(placementId);
      if (error.code != 0 && h.loadFailed) h.loadFailed(placementId, error);
    });
  } else {
    DispatchInterstitial([&](lp::InterstitialAdHandlers& h) {
      if (error.code == 0 && h.loaded) h.loaded(placementId);
      if (error.code != 0 && h.loadFailed) h.loadFailed(placementId, error);
    });
  }
}

void TestAdService::ShowRewarded(const std::string& placementId) { Show(true, placementId); }

void TestAdService::ShowInterstitial(const std::string& placementId) { Show(false, placementId); }

// Uses up the ready ad and either queues its screen or posts a failure. An id never loaded gets a
// fresh None entry here and so counts as not ready.
void TestAdService::Show(bool rewarded, const std::string& placementId) {
  bool ready = false;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    AdState& state = (rewarded ? rewarded_ : interstitial_)[placementId];
    ready = state == AdState::Ready;
    // Done even when the show is set to fail: the attempt uses up the ad and the next one must be
    // loaded. It also lets that load start while this ad is still on screen.
    if (ready) state = AdState::None;  // an ad is shown once
    if (ready && config_.fill != AdFill::FailShow) {
      AdScreen screen;
      screen.kind = rewarded ? AdScreen::Kind::RewardedAd : AdScreen::Kind::InterstitialAd;
      screen.placementId = placementId;
      screen.duration = rewarded ? config_.rewardedSeconds : config_.interstitialSeconds;
      // Goes behind any screen already up; its time starts to run when it reaches the front.
      screens_.push_back(std::move(screen));
    }
  }
  const lp::AdInfo info = InfoFor(placementId);
  if (!ready || config_.fill == AdFill::FailShow) {
    const lp::AdError error = ready ? lp::AdError{kShowFailed, "the ad could not be played"}
                                    : lp::AdError{kNotReady, "no ad is ready"};
    if (rewarded)
      Post(0.1f, [this, error] {
        DispatchRewarded([&](lp::RewardedAdHandlers& h) {
          if (h.videoPlayFailed) h.videoPlayFailed(error);
        });
      });
    else
      Post(0.1f, [this, placementId] {
        DispatchInterstitial([&](lp::InterstitialAdHandlers& h) {
          if (h.showFailed) h.showFailed(placementId);
        });
      });
    return;
  }
  if (rewarded)
    Post(0, [this, info] {
      DispatchRewarded([&](lp::RewardedAdHandlers& h) {
        if (h.videoStarted) h.videoStarted(info);
      });
    });
  else
    Post(0, [this, placementId] {
      DispatchInterstitial([&](lp::InterstitialAdHandlers& h) {
        if (h.shown) h.shown(placementId);
        if (h.videoStarted) h.videoStarted(placementId);
      });
    });
}

// ---- the screen on top ----

void TestAdService::PopScreen() {
  // Takes no lock itself; callers hold mutex_.
  if (!screens_.empty()) screens_.pop_front();
}

bool TestAdService::CoversGame() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return !screens_.empty();
}

// Returns a copy, so the caller can read it without the lock, but it may be out of date by the
// time the caller acts on it.
std::optional<AdScreen> TestAdService::CurrentScreen() const {
  std::lock_guard<std::mutex> hold(mutex_);
  if (screens_.empty()) return std::nullopt;
  return screens_.front();
}

// The reward belongs to the end of the video, not to closing the ad. Both callbacks sit in one
// event, so videoEnded comes before rewarded.
void TestAdService::ReportAdEnd(const AdScreen& screen) {
  const std::string id = screen.placementId;
  if (screen.kind == AdScreen::Kind::RewardedAd) {
    const lp::AdInfo info = InfoFor(id);
    Post(0, [this, info] {
      DispatchRewarded([&](lp::RewardedAdHandlers& h) {
        if (h.videoEnded) h.videoEnded(info);
        if (h.rewarded) h.rewarded(info);
      });
    });
  } else {
    Post(0, [this, id] {
      DispatchInterstitial([&](lp::InterstitialAdHandlers& h) {
        if (h.videoEnded) h.videoEnded(id);
      });
    });
  }
}

// Collects what has to happen while holding mutex_ and does it after release, because Close takes
// the same lock.
void TestAdService::Tick(float dt) {
  std::optional<AdScreen> ended;
  bool autoClose = false;
  bool autoDismiss = false;
  {
    events_.Advance(dt);
    std::lock_guard<std::mutex> hold(mutex_);
    if (!screens_.empty()) {
      AdScreen& top = screens_.front();
      // Only the front screen ages. With a 30 second ad in front, one behind it stays at 0 until
      // the first is gone.
      top.elapsed += dt;
      // A finished ad can stay open for many ticks; endReported makes its end, and so its reward,
      // go out once.
      if (top.IsAd() && top.Watched() && !top.endReported) {
        top.endReported = true;
        ended = top;
      }
      autoClose = config_.policy == ScreenPolicy::Auto && top.IsAd() && top.Watched();
      autoDismiss = config_.policy == ScreenPolicy::Auto && !top.IsAd();
    }
  }
  // Reported before the automatic close, so the end and the reward are posted ahead of closed.
  if (ended) ReportAdEnd(*ended);
  if (autoClose) Close();
  if (autoDismiss) {
    std::shared_ptr<lp::ConsentDismissListener> listener;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      // Automatic dismissal records no answer, so consent_ keeps its value. An Authorization
      // screen carries no listener, hence the null test below.
      listener = screens_.front().dismiss;
      PopScreen();
    }
    if (listener) Post(0, [listener] { listener->onConsentDismiss(); });
  }
  // Comes after the screen steps, so the events they post are already queued, and runs without
  // mutex_, which handlers need when they call back in.
  events_.Deliver();
}

void TestAdService::Close() {
  std::optional<AdScreen> closed;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Does nothing on an empty queue, a consent screen or an ad still running, so callers need not
    // check first.
    if (screens_.empty() || !screens_.front().IsAd() || !screens_.front().Watched()) return;
    closed = screens_.front();
    PopScreen();
  }
  const std::string id = closed->placementId;
  if (closed->kind == AdScreen::Kind::RewardedAd) {
    const lp::AdInfo info = InfoFor(id);
    Post(0, [this, info] {
      DispatchRewarded([&](lp::RewardedAdHandlers& h) {
        if (h.closed) h.closed(info);
      });
    });
  } else {
    Post(0, [this, id] {
      DispatchInterstitial([&](lp::InterstitialAdHandlers& h) {
        if (h.closed) h.closed(id);
      });
    });
  }
}

// The counterpart of Close for a rewarded ad still running. Once the ad is watched it does
// nothing, so a late tap cannot pass for leaving early. The handler gets closed without a rewarded
// before it, which is how it can tell that no reward is due.
void TestAdService::Skip() {
  lp::AdInfo info;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (screens_.empty() || screens_.front().kind != AdScreen::Kind::RewardedAd ||
        screens_.front().Watched())
      return;
    info = InfoFor(screens_.front().placementId);
    PopScreen();
  }
  lp::Debug::Log("test ads: rewarded ad left before its end; no reward");
  Post(0, [this, info] {
    DispatchRewarded([&](lp::RewardedAdHandlers& h) {
      if (h.closed) h.closed(info);
    });
  });
}

// The screen stays up and its time runs on; each click posts its own event.
void TestAdService::ClickAd() {
  AdScreen screen;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (screens_.empty() || !screens_.front().IsAd()) return;
    screen = screens_.front();
  }
  lp::Debug::Log("test ads: ad clicked (a real ad would open the advertiser's page)");
  const std::string id = screen.placementId;
  if (screen.kind == AdScreen::Kind::RewardedAd)
    Post(0, [this, id] {
      DispatchRewarded([&](lp::RewardedAdHandlers& h) {
        if (h.clicked) h.clicked(id);
      });
    });
  else
    Post(0, [this, id] {
      DispatchInterstitial([&](lp::InterstitialAdHandlers& h) {
        if (h.clicked) h.clicked(id);
      });
    });
}

// ---- consent ----

int TestAdService::GetConsentLevel() {
  std::lock_guard<std::mutex> hold(mutex_);
  return consent_;
}

// Memory is updated first and the file second, so if the write fails the choice still holds for
// this run and only an error is logged.
void TestAdService::StoreConsent(int level) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    consent_ = level;
  }
  lp::Debug::Log(std::string("test ads: consent ") +
                 (level == lp::AdConsent::LEVEL_PERSONALIZED ? "given" : "declined"));
  if (config_.consentFile.empty()) return;
  bool stored = false;
  if (std::FILE* out = std::fopen(config_.consentFile.c_str(), "w")) {
    stored = std::fprintf(out, "%d\n", level) > 0;
    // fclose stands first so that it runs even after a failed fprintf; its result counts too,
    // because buffered text may reach the disk only then.
    stored = std::fclose(out) == 0 && stored;
  }
  if (!stored)
    lp::Debug::LogError("test ads: cannot store consent in '" + config_.consentFile + "'");
}

void TestAdService::GetUserLocation(std::shared_ptr<lp::UserLocationListener> listener) {
  if (!listener) return;
  const int location =
      config_.regionEu ? lp::AdConsent::LOCATION_IN_EU : lp::AdConsent::LOCATION_NOT_EU;
  // The event holds its own shared_ptr, so the listener lives until the answer is delivered even
  // if the caller lets go of it.
  Post(config_.latencySeconds, [listener, location] { listener->didGetUserLocation(location); });
}

void TestAdService::ShowConsentAuthorization() {
  std::lock_guard<std::mutex> hold(mutex_);
  // Looks through the whole queue, not just the front, so a request still waiting behind an ad is
  // not added twice.
  for (const AdScreen& s : screens_)
    if (s.kind == AdScreen::Kind::Authorization) return;
  AdScreen screen;
  screen.kind = AdScreen::Kind::Authorization;
  screens_.push_back(std::move(screen));
}

void TestAdService::ShowConsentDialog(std::shared_ptr<lp::ConsentDismissListener> listener) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // The check and the push share one lock, so no answer can slip in between. The listener is
    // moved away only in this branch and is still whole for the immediate dismissal below.
    if (consent_ == lp::AdConsent::LEVEL_UNKNOWN) {
      AdScreen screen;
      screen.kind = AdScreen::Kind::ConsentDialog;
      screen.dismiss = std::move(listener);
      screens_.push_back(std::move(screen));
      return;
    }
  }
  // Consent already recorded: nothing to ask, the dialog is dismissed at once.
  if (listener) Post(0, [listener] { listener->onConsentDismiss(); });
}

// Settles either consent screen; with an ad in front or no screen it does nothing. The listener is
// taken out before PopScreen destroys the screen holding it.
void TestAdService::Answer(bool accepted) {
  std::shared_ptr<lp::ConsentDismissListener> listener;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (screens_.empty() || screens_.front().IsAd()) return;
    listener = screens_.front().dismiss;
    PopScreen();
  }
  // Called without mutex_, which StoreConsent locks itself, and before the dismissal is posted, so
  // a listener that asks for the consent level sees the new one.
  StoreConsent(accepted ? lp::AdConsent::LEVEL_PERSONALIZED
                        : lp::AdConsent::LEVEL_NON_PERSONALIZED);
  if (listener) Post(0, [listener] { listener->onConsentDismiss(); });
}

}  // namespace lipchain
