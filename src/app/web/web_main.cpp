// The browser entry point: a WebGL 1 context on the page's full-screen canvas, the same engine,
// scene drawing and GLES2 renderer as the desktop window, touches and the mouse from the page,
// and one frame per animation frame of the browser. Anything that keeps the game from starting
// (no WebGL, no assets, no scene) ends in a message on the page instead of a blank canvas.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/ads/ad_overlay.h"
#include "app/bot.h"
#include "app/on_screen.h"
#include "app/render/gl.h"
#include "app/render/renderer.h"
#include "app/scene_draw.h"
#ifdef LIPCHAIN_WEB_APPLICATION
#include "app/web/web_application.h"
#endif
#include "app/web/web_ads.h"
#include "app/web/web_analytics.h"
#include "app/web/web_audio.h"
#include "app/web/web_haptics.h"
#include "app/web/web_input.h"
#include "app/web/web_prefs.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene_object.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"
#include "runner/Player.h"
#include "shop/ShopUI.h"
#include "shop/Wardrobe.h"
#include "ui/PlayUI.h"
#include "vocab/Scenes.h"

namespace {

// clang-format off
EM_JS(void, lp_page_fail, (const char* message), {
  const text = UTF8ToString(message);
  if (Module.lpFail) Module.lpFail(text); else console.error(text);
});
EM_JS(void, lp_page_first_frame, (), {
  if (Module.lpFirstFrame) Module.lpFirstFrame(performance.now());
});
EM_JS(void, lp_page_stats, (double logicMs, double drawMs, double intervalMs, int frames), {
  if (Module.lpStats) Module.lpStats(logicMs, drawMs, intervalMs, frames);
});
// A portal's ad shows on the page, over the canvas: the game's clock stands still meanwhile.
EM_JS(bool, lp_page_ad_showing, (), { return !!(Module.lpAds && Module.lpAds.showing()); });
EM_JS(void, lp_page_playing, (bool playing), { if (Module.lpAds) Module.lpAds.setPlaying(playing); });
// clang-format on

// Device pixels to a CSS pixel from which edges are drawn without multisampling.
constexpr double kSharpPixelRatio = 2.0;

constexpr const char* kNoWebGl =
    "This game needs WebGL, which this browser does not offer or has turned off.";
constexpr const char* kNoAssets =
    "The game's files could not be loaded. Check the connection and reload the page.";

// What the page asked for in its query: ?level=N (stored as the level to play, as the desktop's
// --level does), ?seed=N, ?ads=fill|nofill|fail-show|slow|off and ?region=eu, ?debug (the debug
// panel's button, as the desktop's --debug) and ?stats.
struct PageOptions {
  int level = 0;
  bool debug = false;
  bool seedGiven = false;
  unsigned seed = 0;
  std::string ads = "fill";
  bool regionEu = false;
};

PageOptions ParseArguments(int argc, char** argv) {
  PageOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--ads") options.ads = argv[i + 1];
    if (name == "--region") options.regionEu = std::string(argv[i + 1]) == "eu";
    char* end = nullptr;
    const long value = std::strtol(argv[i + 1], &end, 10);
    if (*end != '\0') continue;
    if (name == "--level" && value >= 1 && value <= 1000000)
      options.level = static_cast<int>(value);
    if (name == "--debug") options.debug = value != 0;
    if (name == "--seed") {
      options.seedGiven = true;
      options.seed = static_cast<unsigned>(value);
    }
  }
  return options;
}

// The game, alive for as long as the page: the main loop calls into it once per frame.
class WebGame {
 public:
  bool Start(const PageOptions& options);
  void Frame();
  // The page was hidden or shown, or lost or took the focus: paused while either holds, the game
  // draws no frames, makes no sound and lets no time pass (its own, the ads') until both are over.
  void SetHidden(bool hidden) { Pause(hidden, blurred_); }
  void SetBlurred(bool blurred) { Pause(hidden_, blurred); }
  void Autoplay(lipchain::Bot::Style style) { bot_.emplace(style); }
  std::string StateJson() const;
  nlohmann::json ButtonsJson() const;

 private:
  void Pause(bool hidden, bool blurred);
  bool AdCovers() const { return ads_.CoversGame() || (adService_ && lp_page_ad_showing()); }
  void TellPlaying();
  // The parts of an ad or consent screen a finger can tap, at their centres in page coordinates.
  nlohmann::json OverlayButtons(const lipchain::AdScreen& screen) const;
  WebPrefs prefs_;
  WebHaptics haptics_;
  WebAudio audio_;
  WebAds ads_;
  bool adService_ = false;  // the page's adapter has a provider
#ifdef LIPCHAIN_WEB_APPLICATION
  WebApplication application_;
#endif
  std::unique_ptr<lp::Engine> engine_;
  std::unique_ptr<WebInput> input_;
  lp::render::Renderer renderer_;
  lp::render::FrameDraw frame_;
  std::optional<lipchain::Bot> bot_;  // steers in the finger's place once the page asks
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  double last_ = 0;
  bool hidden_ = false;
  bool blurred_ = false;
  bool playing_ = false;  // what the page's adapter was last told
  uint64_t drawn_ = 0;
  // Sums over every frame after the first (which pays for uploads and shader compiles).
  double logicMs_ = 0;
  double drawMs_ = 0;
  double firstFrameAt_ = 0;  // emscripten_get_now() when the first frame was drawn
};

WebGame* gGame = nullptr;

bool WebGame::Start(const PageOptions& options) {
  // The packed assets file mounts here before main runs; without it there is nothing to play.
  lp::Resources::SetAssetRoot("/assets");
  if (!lp::Resources::LoadText(std::string("scenes/") + Scenes::PLAY_SCENE)) {
    lp_page_fail(kNoAssets);
    return false;
  }
  lp::Prefs::SetBackend(&prefs_);
  lp::Haptics::SetBackend(&haptics_);
  lp::Audio::SetBackend(&audio_);
#ifdef LIPCHAIN_WEB_APPLICATION
  lp::Application::SetBackend(&application_);
#endif
  G::DebugTools = options.debug;
  lp::Random::InitState(options.seedGiven ? options.seed
                                          : static_cast<uint32_t>(emscripten_get_now() * 1000));

  // The context is made at the canvas's final size, and multisampled only where the pixels are
  // big enough for stair-stepped edges to show: at two device pixels to a CSS pixel and more
  // they are not, and multisampling would cost a phone four times the fill for nothing seen.
  const CanvasPlace canvas = WebInput::PlaceCanvas();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 1;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = canvas.ratio < kSharpPixelRatio ? EM_TRUE : EM_FALSE;
  attributes.premultipliedAlpha = EM_FALSE;
  attributes.enableExtensionsByDefault = EM_TRUE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  context_ = emscripten_webgl_create_context("#canvas", &attributes);
  if (context_ <= 0) {
    lp::Debug::LogError("web: no WebGL context");
    lp_page_fail(kNoWebGl);
    return false;
  }
  emscripten_webgl_make_context_current(context_);

  lp::EngineConfig config;
  engine_ = std::make_unique<lp::Engine>(config);
  adService_ = ads_.Start(options.ads, options.regionEu);
  if (adService_) lp::Ads::SetService(&ads_.Service());
  input_ = std::make_unique<WebInput>(*engine_, ads_.Builtin());
  engine_->SetScreenSize(input_->WidthPx(), input_->HeightPx());
  if (!renderer_.Init()) {
    lp_page_fail(kNoWebGl);
    return false;
  }
  if (options.level > 0) lp::Prefs::SetInt(G::LEVEL, options.level);
  // The launch scene starts the services and then loads the play scene, as on the desktop.
  if (!engine_->LoadSceneNow(Scenes::LAUNCH_SCENE)) {
    lp_page_fail(kNoAssets);
    return false;
  }
  last_ = emscripten_get_now();
  return true;
}

void WebGame::Frame() {
  if (hidden_ || blurred_) return;
  const double start = emscripten_get_now();
  const float dt = static_cast<float>((start - last_) / 1000.0);
  last_ = start;
  ads_.Tick(dt);
  if (bot_) bot_->Steer(*engine_);
  // A full-screen ad stops the game's clock, as the ad's own screen does on a phone.
  engine_->Frame(AdCovers() ? 0.0f : dt);
  // What the frame changed and did not save itself is in storage before the page can close.
  prefs_.Flush();
  TellPlaying();
  const double logicEnd = emscripten_get_now();
  lipchain::BuildFrameDraw(*engine_, frame_);
  if (lipchain::TestAdService* builtin = ads_.Builtin())
    lipchain::AppendAdOverlay(*builtin, frame_, input_->WidthPx(), input_->HeightPx());
  renderer_.Draw(frame_, input_->WidthPx(), input_->HeightPx());
  const double drawEnd = emscripten_get_now();
  if (++drawn_ == 1) {
    firstFrameAt_ = drawEnd;
    lp_page_first_frame();
    // The sounds are not needed for the first frame: they stream in after it.
    audio_.Preload();
    return;
  }
  // The textured program waits a frame, so the first one reaches the screen without it.
  if (drawn_ == 2) renderer_.BuildRemainingPrograms();
  logicMs_ += logicEnd - start;
  drawMs_ += drawEnd - logicEnd;
  const uint64_t measured = drawn_ - 1;
  if (measured % 30 == 0) {
    const double n = static_cast<double>(measured);
    lp_page_stats(logicMs_ / n, drawMs_ / n, (drawEnd - firstFrameAt_) / n,
                  static_cast<int>(measured));
  }
}

void WebGame::Pause(bool hidden, bool blurred) {
  const bool wasPaused = hidden_ || blurred_;
  hidden_ = hidden;
  blurred_ = blurred;
  const bool paused = hidden_ || blurred_;
  if (paused == wasPaused) return;
  audio_.SetHidden(paused);
  if (paused) {
    emscripten_pause_main_loop();
    lp::Prefs::Save();
  } else {
    // No time passes while paused: the run picks up where it was.
    last_ = emscripten_get_now();
    emscripten_resume_main_loop();
  }
  TellPlaying();
}

// The adapter tells a portal when the player is in a run (its "gameplay start/stop").
void WebGame::TellPlaying() {
  const GameManager* manager = GameManager::instance.Get();
  const bool playing = manager != nullptr && manager->HasStarted() &&
                       manager->gp == GamePhase::Play && !hidden_ && !blurred_;
  if (playing == playing_) return;
  playing_ = playing;
  lp_page_playing(playing);
}

nlohmann::json WebGame::OverlayButtons(const lipchain::AdScreen& screen) const {
  const lipchain::OverlayLayout layout =
      lipchain::LayoutFor(screen, input_->WidthPx(), input_->HeightPx());
  nlohmann::json buttons = nlohmann::json::object();
  const std::pair<const char*, const lipchain::OverlayRect*> parts[] = {
      {"close", &layout.close},
      {"skip", &layout.skip},
      {"primary", &layout.primary},
      {"secondary", &layout.secondary}};
  for (const auto& [name, rect] : parts) {
    if (rect->width <= 0 || rect->height <= 0) continue;
    const glm::vec2 page =
        input_->PageFromPixels({rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f});
    buttons[name] = {page.x, page.y};
  }
  return buttons;
}

// Every button on screen by name, at its centre in page coordinates: where a finger taps it.
nlohmann::json WebGame::ButtonsJson() const {
  nlohmann::json buttons = nlohmann::json::object();
  if (!engine_ || !input_) return buttons;
  for (lp::SceneObject* root : engine_->Roots()) {
    for (lp::Button* button : root->GetComponentsInChildren<lp::Button>()) {
      const lp::RectTransform* rect = button->GetComponent<lp::RectTransform>();
      if (rect == nullptr || !button->interactable) continue;
      const lp::UiRect r = rect->Rect();
      const glm::vec3 centre =
          rect->GetTransform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
      const glm::vec2 page = input_->PageFromPixels({centre.x, centre.y});
      // Same-named buttons (two switches' knobs) as "Knob", "Knob#2", ... in drawing order.
      std::string name = button->Owner().Name();
      for (int n = 2; buttons.contains(name); ++n)
        name = button->Owner().Name() + "#" + std::to_string(n);
      buttons[name] = {page.x, page.y};
    }
  }
  return buttons;
}

// What the page's tests read: the phase, the runner's sideways place, the saved level and money.
std::string WebGame::StateJson() const {
  nlohmann::json state;
  state["frames"] = drawn_;
  state["scene"] = engine_ ? engine_->ActiveSceneName() : "";
  state["savedLevel"] = lp::Prefs::GetInt(G::LEVEL, 0);
  state["money"] = G::dc.GetMoney();
  state["settings"] = {{"audio", lp::Prefs::GetInt(G::AUDIO, 1)},
                       {"haptics", lp::Prefs::GetInt(G::HAPTICS, 1)}};
  state["width"] = input_ ? input_->WidthPx() : 0;
  state["engineTime"] = engine_ ? engine_->Now() : 0.0;
  state["audio"] = {{"clips", audio_.DecodedClips()},
                    {"failed", audio_.FailedClips()},
                    {"mixedFrames", audio_.MixedFrames()}};
  state["height"] = input_ ? input_->HeightPx() : 0;
  state["dragWidth"] = input_ ? input_->DragWidthPx() : 0;
  state["paused"] = hidden_ || blurred_;
  state["adService"] = adService_;
  state["adCovers"] = AdCovers();
  if (const lipchain::TestAdService* builtin = ads_.Builtin()) {
    if (const std::optional<lipchain::AdScreen> screen = builtin->CurrentScreen()) {
      static constexpr const char* kKinds[] = {"rewarded", "interstitial", "consent",
                                               "authorization"};
      const auto kind = static_cast<size_t>(screen->kind);
      state["adScreen"] = {{"kind", kind < std::size(kKinds) ? kKinds[kind] : "?"},
                           {"secondsLeft", screen->SecondsLeft()},
                           {"buttons", OverlayButtons(*screen)}};
    }
  }
  state["skins"] = {{"owned", lp::Prefs::GetString(Wardrobe::kOwnedKey)},
                    {"equipped", lp::Prefs::GetString(Wardrobe::kEquippedKey)}};
  // The shop has no flow controller; its buttons are what a test taps there.
  if (ShopUI::instance) state["buttons"] = ButtonsJson();
  GameManager* manager = GameManager::instance.Get();
  // Until its Start has run the controller still holds its defaults (phase Prepare, level 0),
  // which a test polling between frames would read as a start screen showing level 0.
  if (manager == nullptr || !manager->HasStarted()) return state.dump();
  static constexpr const char* kPhases[] = {"Prepare", "Start", "Play", "GameOver", "DoNothing"};
  const auto phase = static_cast<size_t>(GamePhase{manager->gp});
  state["phase"] = phase < std::size(kPhases) ? kPhases[phase] : "?";
  state["level"] = manager->curLevel;
  if (const Player* player = manager->player.Get()) {
    state["runnerOffset"] = player->darwOffset;
    const glm::vec3 p = player->GetTransform().Position();
    state["runner"] = {p.x, p.y, p.z};
    if (const lp::SceneObject* model = player->modelParent.Get())
      state["runnerX"] = model->GetTransform().LocalPosition().x;
  }
  // The runner and its counter as this canvas frames them, portrait or the landscape column.
  if (const std::optional<bool> inView = lipchain::RunInView(
          *manager, static_cast<float>(input_->WidthPx()) / static_cast<float>(input_->HeightPx())))
    state["runInView"] = *inView;
  if (const PlayUI* ui = manager->playUI.Get()) {
    const lp::Button* start = ui->startButton.Get();
    state["startShown"] = start != nullptr && start->Owner().ActiveInHierarchy();
    state["reward"] = ui->m_iReward;
  }
  state["buttons"] = ButtonsJson();
  return state.dump();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (gGame) gGame->SetHidden(event->hidden != 0);
  return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
  if (gGame) gGame->SetBlurred(type == EMSCRIPTEN_EVENT_BLUR);
  return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
  lp::Debug::LogError("web: the WebGL context was lost");
  lp_page_fail("The graphics were lost (the browser took WebGL back). Reload the page to play on.");
  emscripten_cancel_main_loop();
  return EM_TRUE;
}

void RunFrame() { gGame->Frame(); }

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* lipchain_state() {
  static std::string text;
  text = gGame ? gGame->StateJson() : "{}";
  return text.c_str();
}

// The browser's back gesture: the page stays, and the game takes it as its own back button
// (in the shop, back to the play scene).
extern "C" EMSCRIPTEN_KEEPALIVE void lipchain_back() {
  if (ShopUI* shop = ShopUI::instance.Get()) shop->Back();
}

// For the page's tests: a bot steers from now on, as the desktop's --autoplay good (0) or
// careless (1).
extern "C" EMSCRIPTEN_KEEPALIVE void lipchain_autoplay(int careless) {
  if (gGame)
    gGame->Autoplay(careless ? lipchain::Bot::Style::Careless : lipchain::Bot::Style::Good);
}

int main(int argc, char** argv) {
  const PageOptions options = ParseArguments(argc, argv);
  // Lives as long as the page; the browser's main loop holds the only reference.
  gGame = new WebGame();
  lipchain::StartWebAnalytics();
  if (!gGame->Start(options)) return 1;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocus);
  emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, OnContextLost);
  emscripten_set_main_loop(RunFrame, 0, 0);
  return 0;
}
