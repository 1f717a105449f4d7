// Window play and headless screenshots: the engine's frame, then the scene drawn by the
// renderer (world first, then the UI).
#include "app/desktop/desktop.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "app/ads/ad_input.h"
#include "app/ads/ad_overlay.h"
#include "app/ads/test_ad_service.h"
#include "app/bot.h"
#include "app/desktop/frame_trace.h"
#include "app/desktop/mixer_audio.h"
#include "app/desktop/rumble_haptics.h"
#include "app/drag_script.h"
#include "app/level_pilot.h"
#include "app/panel_preview.h"
#include "app/render/gl.h"
#include "app/render/headless_context.h"
#include "app/render/image_io.h"
#include "app/render/renderer.h"
#include "app/rewarded_press.h"
#include "app/scene_draw.h"
#include "app/session.h"
#include "app/window/input_sink.h"
#include "app/window/sdl_application.h"
#include "app/window/sdl_window.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/application.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "ui/PlayUI.h"
#include "vocab/Scenes.h"

namespace lipchain {

namespace {

// Window events into the engine's input state. The mouse is finger -1 in the window's events.
// While a test ad or consent screen is up, taps go to it and the game sees none.
class EngineInput final : public lp::window::InputSink {
 public:
  EngineInput(lp::Engine& engine, TestAdService* ads) : engine_(engine), pointers_(engine, ads) {}
  void OnPointerDown(int finger, glm::vec2 p) override { pointers_.Down(finger, p); }
  void OnPointerMove(int finger, glm::vec2 p) override { pointers_.Move(finger, p); }
  void OnPointerUp(int finger, glm::vec2 p) override { pointers_.Up(finger, p); }
  void OnPointerCancel(int finger, glm::vec2 /*p*/) override { pointers_.Cancel(finger); }
  void OnKeyDown(int key) override {
    if (key == SDLK_a) engine_.Input().KeyDown(lp::Key::A);
    if (key == SDLK_SPACE) engine_.Input().KeyDown(lp::Key::Space);
  }
  void OnResize(int w, int h) override { engine_.SetScreenSize(w, h); }
  void OnFocus(bool /*focused*/) override {}

 private:
  lp::Engine& engine_;
  AdInputRouter pointers_;
};

// With LIPCHAIN_STARTUP_TRACE set, prints how long each start-up step took (to find what
// delays the first frame).
class StartupTrace {
 public:
  StartupTrace() : enabled_(std::getenv("LIPCHAIN_STARTUP_TRACE") != nullptr) {}
  void Mark(const std::string& step) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    std::cerr << "startup: " << step << " "
              << std::chrono::duration<double, std::milli>(now - last_).count() << " ms\n";
    last_ = now;
  }

 private:
  bool enabled_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The start screen as a player first sees it: the second frame after the play scene's
// controller has started (the run not started). Call once after each engine frame.
bool ShowsStartScreen(int& framesSinceSetUp) {
  const GameManager* game = GameManager::instance.Get();
  if (!game || !game->userInput) return false;
  return ++framesSinceSetUp == 2;
}

// With --levels the window plays on by itself: start is pressed as soon as a level is set up
// and the result panel's button once it has come to rest (the bot's choice, or --take's), until
// that many levels have ended.
class WindowPilot {
 public:
  WindowPilot(const Options& options, bool bot) : options_(options), bot_(bot) {}
  void BeforeFrame(lp::Engine& engine) { taps_.Feed(engine.Now(), engine.Input()); }
  // After the engine's frame; false once the levels asked for have ended.
  bool AfterFrame() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->userInput) return true;
    if (manager != level_.Get()) {  // a new scene: the last level is over, a new one set up
      if (started_ && ++ended_ >= *options_.levels) return false;
      started_ = true;
      level_ = manager;
      presser_.NewLevel();
      manager->GameStart();
    } else if (const PlayUI* ui = manager->playUI.Get()) {
      presser_.Step(*ui, ChoiceFor(options_.take, bot_, *ui), taps_);
    }
    return true;
  }

 private:
  const Options& options_;
  bool bot_;
  TapScript taps_;
  PanelPresser presser_;
  lp::Weak<GameManager> level_;
  bool started_ = false;
  int ended_ = 0;
};

// Frames the window may run without drawing while the level is set up; a level that never
// shows its start screen is drawn all the same after these.
constexpr int64_t kMaxUndrawnFrames = 10;

// Without vsync the loop would spin as fast as the driver allows, heating a laptop for frames
// nobody sees; a timer holds it near 60 a second instead.
void WaitForNextFrame(std::chrono::steady_clock::time_point frameStart) {
  constexpr auto kFrame = std::chrono::microseconds(16667);
  const auto spent = std::chrono::steady_clock::now() - frameStart;
  if (spent < kFrame) {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(kFrame - spent);
    SDL_Delay(static_cast<Uint32>(rest.count()));
  }
}

// Holds SDL's video subsystem from before the first thread of the process to its end. Starting
// the video opens the X input method, which reads its compose table (half a megabyte) one
// character at a time; the C library takes a lock for each read once a process has a second
// thread (perf put 10-13 ms of CPU in those reads, against 1 ms with one thread). A failure here
// is left to the window, whose own start tries again and reports it.
struct EarlyVideo {
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  EarlyVideo() = default;
  EarlyVideo(const EarlyVideo&) = delete;
  EarlyVideo& operator=(const EarlyVideo&) = delete;
  ~EarlyVideo() {
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

}  // namespace

int RunWindow(const Options& options) {
  StartupTrace trace;
  const EarlyVideo video;  // before the session, whose ad timer is a thread
  trace.Mark("video");
  Session session(options);
  lp::Engine& engine = session.Engine();
  trace.Mark("session");
  // Opening the window takes the driver a good while; the fonts are read and baked meanwhile,
  // off the first frame's path.
  lp::render::FontBake fonts;
  std::thread fontBaker([&fonts] {
    fonts = lp::render::FontBake::Read();
    fonts.Bake();
  });
  struct JoinBaker {
    std::thread& thread;
    ~JoinBaker() {
      if (thread.joinable()) thread.join();
    }
  } joinBaker{fontBaker};
  lp::window::SdlWindow window;
  if (!window.Open("lipchain", options.width, options.height, true)) {
    std::cerr << "lipchain: no window could be opened (try --headless)\n";
    return 1;
  }
  // The launch screen: show the sky colour at once, as phones show a launch image, while the
  // renderer and the scene get ready.
  glClearColor(0.55f, 0.78f, 0.95f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  window.Swap();
  trace.Mark("window and launch frame");
  engine.SetScreenSize(window.Width(), window.Height());
  lp::render::Renderer renderer;
  if (!renderer.Init()) {
    std::cerr << "lipchain: the renderer could not start\n";
    return 1;
  }
  fontBaker.join();
  renderer.UseBakedFonts(std::move(fonts));
  trace.Mark("renderer and fonts");
  MixerAudio audio;
  lp::Audio::SetBackend(&audio);
  RumbleHaptics haptics;  // logs like the headless one, and rumbles a game controller
  lp::Haptics::SetBackend(&haptics);
  // Web pages (the settings panel's privacy policy and terms) open in the system's browser.
  lp::window::SdlApplication application;
  lp::Application::SetBackend(&application);
  struct ResetBackends {
    ~ResetBackends() {
      lp::Application::SetBackend(nullptr);
      lp::Audio::SetBackend(nullptr);
      lp::Haptics::SetBackend(nullptr);
    }
  } resetBackends;
  if (!engine.LoadSceneNow(Scenes::LAUNCH_SCENE)) return 1;
  trace.Mark("scene");
  TestAdService* ads = session.Ads();
  EngineInput input(engine, ads);
  std::optional<Bot> bot;  // steers for watching; the start button is still the player's
  if (const auto style = Bot::StyleNamed(options.autoplay)) bot.emplace(*style);
  std::optional<WindowPilot> pilot;  // ...unless --levels asks the window to play on by itself
  if (options.levels) pilot.emplace(options, bot.has_value());
  FrameTrace frameTrace;
  lp::render::FrameDraw frame;
  auto last = std::chrono::steady_clock::now();
  int64_t presented = 0;  // 64 bits, so --frames INT_MAX cannot overflow it
  int64_t frames = 0;
  int framesSinceSetUp = 0;
  bool startScreenShown = false;
  while (window.PollEvents(input) && !(options.framesGiven && presented >= options.frames)) {
    if (window.IsMinimized() || window.InBackground()) {
      // Paused: no frames, no time passing. The frame clamp covers the first frame back.
      SDL_Delay(50);
      last = std::chrono::steady_clock::now();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (presented > 0) haptics.Poll();  // the first frame does not wait for controller support
    if (ads) ads->Tick(dt);
    if (bot) bot->Steer(engine);
    if (pilot) pilot->BeforeFrame(engine);
    frameTrace.Begin();
    // A full-screen ad stops the game's clock, as the ad's own screen does on a phone.
    engine.Frame(ads && ads->CoversGame() ? 0.0f : dt);
    ++frames;
    if (pilot && !pilot->AfterFrame()) break;
    frameTrace.LogicDone();
    const bool startScreen = !startScreenShown && ShowsStartScreen(framesSinceSetUp);
    startScreenShown = startScreenShown || startScreen;
    // The launch frame stays up until the start screen is set up: the frames before it show the
    // level half built (no road yet), and drawing them would only delay the whole one.
    if (!startScreenShown && frames < kMaxUndrawnFrames) {
      trace.Mark("frame " + std::to_string(frames) + " (setting up, not drawn): logic");
      continue;
    }
    if (presented == 0) trace.Mark("first frame: logic");
    BuildFrameDraw(engine, frame);
    if (ads) AppendAdOverlay(*ads, frame, window.Width(), window.Height());
    renderer.Draw(frame, window.Width(), window.Height());
    frameTrace.DrawDone(renderer.LastStats());
    if (presented == 0) trace.Mark("first frame: draw");
    window.Swap();
    if (frameTrace.Enabled()) {
      const GameManager* game = GameManager::instance.Get();
      frameTrace.Presented(game ? game->curLevel : 0, game ? PhaseName(game->gp) : "no level");
    }
    if (++presented == 1) trace.Mark("first frame: present");
    if (startScreen) {
      const lp::render::RenderStats stats = renderer.LastStats();
      trace.Mark("start screen at frame " + std::to_string(frames) + " (" +
                 std::to_string(stats.meshDraws + stats.spriteBatches) + " draws, " +
                 std::to_string(stats.programBuilds) + " programs, " +
                 std::to_string(stats.textureLoads) + " textures): present");
      if (options.untilStartScreen) break;
    }
    // The start screen draws nothing textured; play does, and no frame of it waits for a compile.
    if (presented == 1) renderer.BuildRemainingPrograms();
    if (!window.HasVsync()) WaitForNextFrame(now);
  }
  trace.Mark("last frame");
  frameTrace.Print(std::cerr);
  session.ExitNow(0);
}

int RunScreenshot(const Options& options) {
  std::optional<DragScript> drag;
  std::string error;
  if (!DragScript::FromOption(options.drag, drag, error)) {
    std::cerr << "lipchain: " << error << "\n";
    return 2;
  }
  lp::render::HeadlessContext gl;
  if (!gl.Create(options.width, options.height)) {
    std::cerr << "lipchain: no headless GL context\n";
    return 1;
  }
  lp::render::Renderer renderer;
  if (!renderer.Init()) return 1;
  Session session(options);
  lp::Engine& engine = session.Engine();
  engine.SetScreenSize(options.width, options.height);
  if (!engine.LoadSceneNow(Scenes::LAUNCH_SCENE)) return 1;
  constexpr float kFrame = 1.0f / 60.0f;
  lp::render::FrameDraw frame;
  TestAdService* ads = session.Ads();
  RewardedPress press(std::cout);
  const ScreenshotPlan plan = PlanScreenshot(options);
  bool started = false;
  std::optional<Bot> bot;
  if (const auto style = Bot::StyleNamed(options.autoplay)) bot.emplace(*style);
  int shownFor = 0;  // frames since the play scene's controller started
  int frames = 0;
  for (; frames < plan.frames; ++frames) {
    const int i = frames;
    if (drag) drag->Feed(engine.Now(), engine.Input());
    if (bot) bot->Steer(engine);
    if (ads) ads->Tick(kFrame);
    engine.Frame(ads && ads->CoversGame() ? 0.0f : kFrame);
    if (i + 1 == options.pressRewardedAt) press.Press(i + 1);
    // Start is pressed, or the asked-for panel opened, once the level is set up (the controller
    // has started).
    GameManager* game = GameManager::instance.Get();
    if (!game || !game->userInput) continue;
    if (plan.untilStartScreen && ShowsStartScreen(shownFor)) {
      ++frames;
      break;
    }
    if (plan.startRun && !started) {
      started = true;
      if (options.panel.empty())
        game->GameStart();
      else if (!OpenPreviewPanel(options.panel))
        std::cerr << "lipchain: no HUD to open a panel on\n";
    }
  }
  BuildFrameDraw(engine, frame);
  if (ads) AppendAdOverlay(*ads, frame, options.width, options.height);
  renderer.Draw(frame, options.width, options.height);
  const std::vector<uint8_t> pixels = renderer.ReadPixels(options.width, options.height);
  if (!lp::render::WritePng(options.screenshot, options.width, options.height, pixels)) {
    std::cerr << "lipchain: could not write " << options.screenshot << "\n";
    return 1;
  }
  const lp::render::RenderStats& stats = renderer.LastStats();
  std::cout << "wrote " << options.screenshot << " (" << options.width << "x" << options.height
            << ", frame " << frames << ": " << stats.meshDraws << " meshes, " << stats.triangles
            << " triangles, " << stats.spriteBatches << " sprite batches)\n";
  return 0;
}

}  // namespace lipchain
