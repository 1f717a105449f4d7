/*
 * Connects the game's ad interface to the page's JavaScript adapter, in both directions. A request
 * goes from AdapterAdService through an EM_JS function to the adapter; the outcome returns later
 * through an exported C function to Deliver, which calls the game's handlers. When the adapter
 * picks the built-in service, its load and show calls come back into this module, and that
 * service's events go out to the adapter before they reach the game. WebAds owns both services,
 * and Start must succeed before its service is used. Tick then drives the built-in service and
 * copies the consent answer to the page's storage.
 */
#include "app/web/web_ads.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/log.h"

namespace {

// The exported C functions get no object from the page, so they find their targets through these
// two pointers. WebAds owns the objects, sets the pointers in Start and clears them in its
// destructor; while one is null, the calls meant for it are dropped.
AdapterAdService* gService = nullptr;
lipchain::TestAdService* gBuiltin = nullptr;

// These numbers cross into the page's script and come back from it, so both sides must agree on
// them.
constexpr int kRewarded = 0;
constexpr int kInterstitial = 1;
// The built-in service keeps the consent answer in a file; the page keeps it in its storage.
constexpr const char* kConsentFile = "/tmp/ad_consent.txt";

// clang-format off
// Which provider the adapter took: 0 none, 1 the built-in service, 2 a portal's SDK.
EM_JS(int, lp_ads_start, (bool builtinWanted), {
  return Module.lpAds ? Module.lpAds.start(builtinWanted) : 0;
});
// Unlike the start function, this and the calls below use `Module.lpAds` without testing it. They
// rely on Start having returned true, since a page without the adapter yields provider 0 and no
// service is made.
EM_JS(bool, lp_ads_ready, (int kind, const char* placement), {
  return Module.lpAds.isReady(kind, UTF8ToString(placement));
});
EM_JS(void, lp_ads_load, (int kind, const char* placement), {
  Module.lpAds.load(kind, UTF8ToString(placement));
});
EM_JS(void, lp_ads_show, (int kind, const char* placement), {
  Module.lpAds.show(kind, UTF8ToString(placement));
});
// An event of the built-in service, handed to the adapter as a provider's event.
EM_JS(void, lp_ads_builtin_event, (int kind, const char* event, const char* placement, int code,
                                   const char* message), {
  Module.lpAds.builtinEvent(kind, UTF8ToString(event), UTF8ToString(placement), code,
                            UTF8ToString(message));
});
// Gives -1 for a missing entry, for any text but "0" or "1", and when the browser refuses access
// to storage, which throws.
EM_JS(int, lp_ads_stored_consent, (), {
  try {
    const v = localStorage.getItem('lipchain-ads/consent');
    return v === '0' || v === '1' ? Number(v) : -1;
  } catch (e) { return -1; }
});
// A refused write is swallowed, so play goes on but the answer is not kept in the page's storage.
EM_JS(void, lp_ads_store_consent, (int level), {
  try { localStorage.setItem('lipchain-ads/consent', String(level)); } catch (e) {}
});
// clang-format on

void BuiltinEvent(int kind, const char* event, const std::string& placement, int code = 0,
                  const std::string& message = "") {
  // The C strings need to live just for this call, because the script side copies them with
  // `UTF8ToString` before it returns.
  lp_ads_builtin_event(kind, event, placement.c_str(), code, message.c_str());
}

// An info without a placement gives an empty string, so the event is still forwarded.
std::string PlacementOf(const lp::AdInfo& info) {
  const auto it = info.find("placementId");
  return it == info.end() ? "" : it->second;
}

// The built-in service's events, as a provider would report them to the adapter. The service's
// interstitial "shown" is the adapter's "started" (which the adapter reports as both).
void ForwardBuiltinEvents(lipchain::TestAdService& ads) {
  lp::RewardedAdHandlers r;
  r.loaded = [](const std::string& id) { BuiltinEvent(kRewarded, "loaded", id); };
  r.loadFailed = [](const std::string& id, const lp::AdError& e) {
    BuiltinEvent(kRewarded, "loadFailed", id, e.code, e.message);
  };
  r.videoStarted = [](const lp::AdInfo& i) { BuiltinEvent(kRewarded, "started", PlacementOf(i)); };
  r.videoEnded = [](const lp::AdInfo& i) { BuiltinEvent(kRewarded, "ended", PlacementOf(i)); };
  // This handler receives an error and no placement, so the event goes out with an empty one.
  r.videoPlayFailed = [](const lp::AdError& e) {
    BuiltinEvent(kRewarded, "failed", "", e.code, e.message);
  };
  r.clicked = [](const std::string& id) { BuiltinEvent(kRewarded, "clicked", id); };
  r.rewarded = [](const lp::AdInfo& i) { BuiltinEvent(kRewarded, "rewarded", PlacementOf(i)); };
  r.closed = [](const lp::AdInfo& i) { BuiltinEvent(kRewarded, "closed", PlacementOf(i)); };
  ads.SetRewardedHandlers(std::move(r));

  lp::InterstitialAdHandlers n;
  n.loaded = [](const std::string& id) { BuiltinEvent(kInterstitial, "loaded", id); };
  n.loadFailed = [](const std::string& id, const lp::AdError& e) {
    BuiltinEvent(kInterstitial, "loadFailed", id, e.code, e.message);
  };
  n.shown = [](const std::string& id) { BuiltinEvent(kInterstitial, "started", id); };
  n.clicked = [](const std::string& id) { BuiltinEvent(kInterstitial, "clicked", id); };
  n.closed = [](const std::string& id) { BuiltinEvent(kInterstitial, "closed", id); };
  // Here it is the other way round: the placement is known but no error is, so the default code 0
  // and empty message are sent.
  n.showFailed = [](const std::string& id) { BuiltinEvent(kInterstitial, "failed", id); };
  n.videoEnded = [](const std::string& id) { BuiltinEvent(kInterstitial, "ended", id); };
  ads.SetInterstitialHandlers(std::move(n));
}

// C files rather than streams, which would bring their locale tables into the build.
int ReadConsentFile() {
  std::FILE* in = std::fopen(kConsentFile, "r");
  if (in == nullptr) return -1;
  char text[32] = {};
  const bool got = std::fgets(text, sizeof text, in) != nullptr;
  std::fclose(in);
  char* end = nullptr;
  const long level = got ? std::strtol(text, &end, 10) : -1;
  // `end` moves past `text` when strtol has read a number. "1\n" gives 1, while "abc" leaves `end`
  // at the start and gives -1, as does an empty file.
  return got && end != text ? static_cast<int>(level) : -1;
}

// Writes the one-number line that ReadConsentFile parses. If the file cannot be opened, nothing is
// written and nothing is reported.
void WriteConsentFile(int level) {
  if (std::FILE* out = std::fopen(kConsentFile, "w")) {
    std::fprintf(out, "%d\n", level);
    std::fclose(out);
  }
}

}  // namespace

// What the adapter calls with each event of its provider.
extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_ad_event(int kind, const char* event,
                                                     const char* placement, int code,
                                                     const char* message) {
  if (gService) gService->Deliver(kind, event, placement, code, message);
}

// The built-in provider's side of the adapter.
extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_builtin_load(int kind, const char* placement) {
  // Without a built-in service the request is dropped. Any kind other than rewarded is handled as
  // an interstitial.
  if (!gBuiltin) return;
  if (kind == kRewarded)
    gBuiltin->LoadRewarded(placement, {});
  else
    gBuiltin->LoadInterstitial(placement, {});
}

extern "C" EMSCRIPTEN_KEEPALIVE void lp_web_builtin_show(int kind, const char* placement) {
  if (!gBuiltin) return;
  if (kind == kRewarded)
    gBuiltin->ShowRewarded(placement);
  else
    gBuiltin->ShowInterstitial(placement);
}

// ---- AdapterAdService ----

bool AdapterAdService::IsRewardedReady(const std::string& placementId) {
  return lp_ads_ready(kRewarded, placementId.c_str());
}
// Returns without a result: the outcome comes back as a "loaded" or "loadFailed" event through
// Deliver. The extras stop here, since the adapter's call takes just a kind and a placement.
void AdapterAdService::LoadRewarded(const std::string& placementId, const lp::AdExtras&) {
  lp_ads_load(kRewarded, placementId.c_str());
}
void AdapterAdService::ShowRewarded(const std::string& placementId) {
  lp_ads_show(kRewarded, placementId.c_str());
}
bool AdapterAdService::IsInterstitialReady(const std::string& placementId) {
  return lp_ads_ready(kInterstitial, placementId.c_str());
}
void AdapterAdService::LoadInterstitial(const std::string& placementId, const lp::AdExtras&) {
  lp_ads_load(kInterstitial, placementId.c_str());
}
void AdapterAdService::ShowInterstitial(const std::string& placementId) {
  lp_ads_show(kInterstitial, placementId.c_str());
}
// The handlers are kept here for Deliver and not passed to the built-in service. That service
// already holds the ones from ForwardBuiltinEvents, and replacing them would send its events past
// the adapter.
void AdapterAdService::SetRewardedHandlers(lp::RewardedAdHandlers handlers) {
  rewarded_ = std::move(handlers);
}
void AdapterAdService::SetInterstitialHandlers(lp::InterstitialAdHandlers handlers) {
  interstitial_ = std::move(handlers);
}

// With no built-in service the listener is answered at once with an unknown location, so that a
// caller waiting for the reply can go on. A null listener is tolerated on that path.
void AdapterAdService::GetUserLocation(std::shared_ptr<lp::UserLocationListener> listener) {
  if (builtin_) {
    builtin_->GetUserLocation(std::move(listener));
  } else if (listener) {
    listener->didGetUserLocation(lp::AdConsent::LOCATION_UNKNOWN);
  }
}
int AdapterAdService::GetConsentLevel() {
  return builtin_ ? builtin_->GetConsentLevel() : lp::AdConsent::LEVEL_UNKNOWN;
}
void AdapterAdService::ShowConsentAuthorization() {
  if (builtin_) builtin_->ShowConsentAuthorization();
}
// Without a built-in service there is no dialog to show, and the dismissal is reported before this
// call returns. Callers must be ready for the listener to run that early.
void AdapterAdService::ShowConsentDialog(std::shared_ptr<lp::ConsentDismissListener> listener) {
  if (builtin_) {
    builtin_->ShowConsentDialog(std::move(listener));
  } else if (listener) {
    listener->onConsentDismiss();
  }
}
void AdapterAdService::Initialize(const std::string& appId, const std::string& appKey) {
  if (builtin_) builtin_->Initialize(appId, appKey);
}
void AdapterAdService::SetDebugLog(bool enabled) {
  if (builtin_) builtin_->SetDebugLog(enabled);
}

// Maps an event's name and kind to one of the stored handlers. A handler that was not set is
// skipped silently; the warning at the end is for names or kinds that match nothing.
void AdapterAdService::Deliver(int kind, const std::string& event, const std::string& placementId,
                               int code, const std::string& message) {
  const lp::AdInfo info{{"placementId", placementId}, {"adNetwork", "web adapter"}};
  const lp::AdError error{code, message};
  bool known = true;
  if (kind == kRewarded) {
    lp::RewardedAdHandlers& h = rewarded_;
    if (event == "loaded") {
      if (h.loaded) h.loaded(placementId);
    } else if (event == "loadFailed") {
      if (h.loadFailed) h.loadFailed(placementId, error);
    } else if (event == "started") {
      if (h.videoStarted) h.videoStarted(info);
    } else if (event == "ended") {
      if (h.videoEnded) h.videoEnded(info);
    } else if (event == "failed") {
      // The rewarded failure handler takes the error alone, so the placement is lost at this
      // point.
      if (h.videoPlayFailed) h.videoPlayFailed(error);
    } else if (event == "clicked") {
      if (h.clicked) h.clicked(placementId);
    } else if (event == "rewarded") {
      if (h.rewarded) h.rewarded(info);
    } else if (event == "closed") {
      if (h.closed) h.closed(info);
    } else {
      known = false;
    }
  } else if (kind == kInterstitial) {
    lp::InterstitialAdHandlers& h = interstitial_;
    if (event == "loaded") {
      if (h.loaded) h.loaded(placementId);
    } else if (event == "loadFailed") {
      if (h.loadFailed) h.loadFailed(placementId, error);
    } else if (event == "started") {
      // One event feeds two handlers, in this order. For the built-in service the path is: its
      // `shown` handler sends "started", the adapter passes that on, and both handlers here run.
      if (h.shown) h.shown(placementId);
      if (h.videoStarted) h.videoStarted(placementId);
    } else if (event == "ended") {
      if (h.videoEnded) h.videoEnded(placementId);
    } else if (event == "failed") {
      if (h.showFailed) h.showFailed(placementId);
    } else if (event == "clicked") {
      if (h.clicked) h.clicked(placementId);
    } else if (event == "closed") {
      if (h.closed) h.closed(placementId);
    } else {
      // "rewarded" belongs to the other kind, so with kind 1 it ends up here and is logged.
      known = false;
    }
  } else {
    known = false;
  }
  if (!known)
    lp::Debug::LogWarning("web ads: the adapter passed an unknown event '" + event + "' (kind " +
                          std::to_string(kind) + "); ignored");
}

// ---- WebAds ----

WebAds::WebAds() = default;

// The body runs before the members are destroyed, so the pointers are cleared while their targets
// still exist. The comparisons leave them alone if another WebAds has since put its own services
// there.
WebAds::~WebAds() {
  if (gService == service_.get()) gService = nullptr;
  if (gBuiltin == builtin_.get()) gBuiltin = nullptr;
}

// The adapter decides on the provider and this builds the matching objects. With a portal's SDK
// `builtin_` stays null, so the mode's fill setting and `regionEu` have no effect.
bool WebAds::Start(const std::string& mode, bool regionEu) {
  const bool builtinWanted = mode != "off";
  const int provider = lp_ads_start(builtinWanted);
  if (provider == 0) {
    lp::Debug::Log("web ads: no ad service; the game offers no ad buttons");
    return false;
  }
  if (provider == 1) {
    lipchain::TestAdConfig config;
    if (mode == "nofill") config.fill = lipchain::AdFill::NoFill;
    if (mode == "fail-show") config.fill = lipchain::AdFill::FailShow;
    if (mode == "slow") config.fill = lipchain::AdFill::Slow;
    if (mode != "fill" && mode != "nofill" && mode != "fail-show" && mode != "slow")
      lp::Debug::LogWarning("web ads: unknown mode '" + mode + "'; ads fill");
    config.regionEu = regionEu;
    config.ownThread = false;  // events arrive inside Tick, on the page's only thread
    config.policy = lipchain::ScreenPolicy::Interactive;
    // The page's stored answer must be in the file before the service is built with that path. A
    // result of -1 writes no file, so an unanswered question is not turned into an answer.
    if (const int stored = lp_ads_stored_consent(); stored >= 0) WriteConsentFile(stored);
    config.consentFile = kConsentFile;
    builtin_ = std::make_unique<lipchain::TestAdService>(config);
    gBuiltin = builtin_.get();
    ForwardBuiltinEvents(*builtin_);
  }
  // The null or non-null pointer passed here is how the service tells a portal's SDK from the
  // built-in provider in its consent and set-up methods.
  service_ = std::make_unique<AdapterAdService>(builtin_.get());
  gService = service_.get();
  return true;
}

// The service advances first, so KeepConsent sees the screen as it stands after this step. With a
// portal's SDK there is nothing to drive.
void WebAds::Tick(float dt) {
  if (!builtin_) return;
  builtin_->Tick(dt);
  KeepConsent();
}

// Spots the moment the consent question goes away by comparing this tick with the last; a screen
// that is not an ad counts as the question. For example, the question is up on tick 1 and
// `consentAsked_` becomes true; on tick 2 it is gone, so the file is read and a "1" is stored; on
// tick 3 the flag is false and nothing happens.
void WebAds::KeepConsent() {
  const std::optional<lipchain::AdScreen> screen = builtin_->CurrentScreen();
  const bool asking = screen && !screen->IsAd();
  if (consentAsked_ && !asking) {
    // A missing or unreadable answer gives -1 and leaves the page's stored one as it was.
    if (const int level = ReadConsentFile(); level >= 0) lp_ads_store_consent(level);
  }
  consentAsked_ = asking;
}
