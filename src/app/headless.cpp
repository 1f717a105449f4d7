// The headless run prints one line per phase change, one line per level played (result, reward
// paid, money after it) and a summary at the end, so scripts and CI can check levels end to end
// without a window. Each level's start button is pressed as soon as the level is set up; with
// --take a result panel's button is pressed too, so the run goes on level after level.
#include "app/headless.h"

#include <cstdint>
#include <iomanip>
#include <ostream>

#include "app/ads/test_ad_service.h"
#include "app/bot.h"
#include "app/drag_script.h"
#include "app/on_screen.h"
#include "app/rewarded_press.h"
#include "app/session.h"
#include "chain/FinaleReport.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/prefs.h"
#include "platform/scene_loader.h"
#include "platform/ui_rect.h"
#include "platform/ui_widgets.h"
#include "runner/GameSceneManager.h"
#include "services/AdsManager.h"
#include "ui/PlayUI.h"
#include "vocab/Scenes.h"

namespace lipchain {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSettleFrames = 30;  // half a second, longer than a panel's pop-in

const char* PhaseName(GamePhase phase) {
  switch (phase) {
    case GamePhase::Prepare:
      return "Prepare";
    case GamePhase::Start:
      return "Start";
    case GamePhase::Play:
      return "Play";
    case GamePhase::GameOver:
      return "GameOver";
    case GamePhase::DoNothing:
      return "DoNothing";
  }
  return "?";
}

// One level as the run saw it, from its scene's start to the next scene.
struct LevelRecord {
  int32_t level = 0;
  int32_t moneyAtStart = 0;
  const char* result = "unfinished";
  int32_t chainAtFinish = -1;  // members and heart total when the chain reached the finish
  int32_t heartsAtFinish = 0;
  OnScreenTally onScreen;  // the runner and its counter in view during the run
};

void PrintLevel(const LevelRecord& record, std::ostream& out) {
  const int32_t money = G::dc.GetMoney();
  const int64_t paid = int64_t{money} - record.moneyAtStart;
  out << "level " << record.level << ": result " << record.result;
  if (record.chainAtFinish >= 0)
    out << ", chain " << record.chainAtFinish << ", hearts " << record.heartsAtFinish;
  // Flushed: a script that kills the run reads every level that was announced.
  out << ", reward paid " << paid << ", money after " << money << std::endl;
  out << "level " << record.level << ": " << record.onScreen.Line() << std::endl;
}

const char* ResultShown(const PlayUI& ui) {
  if (ui.winUI && ui.winUI->ActiveInHierarchy()) return "win";
  if (ui.failUI && ui.failUI->ActiveInHierarchy()) return "fail";
  return nullptr;
}

// The button of a panel that calls `method`, whatever the panel's layout.
lp::Button* ButtonCalling(lp::SceneObject* panel, std::string_view method) {
  if (!panel) return nullptr;
  for (lp::Button* button : panel->GetComponentsInChildren<lp::Button>())
    for (const lp::SceneAction& action : button->onClickActions)
      if (action.method == method) return button;
  return nullptr;
}

bool Pressable(const lp::Button& button) {
  return button.Owner().ActiveInHierarchy() && button.Enabled() && button.interactable &&
         lp::CanvasGroup::AllowsInteraction(button);
}

glm::vec2 CentreOf(const lp::Button& button) {
  const lp::RectTransform* rect = button.GetComponent<lp::RectTransform>();
  if (!rect) return glm::vec2(button.GetTransform().Position());
  const lp::UiRect r = rect->Rect();
  return glm::vec2(
      button.GetTransform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f}));
}

// The button that --take presses, once its panel shows it pressable.
lp::Button* ChosenButton(const PlayUI& ui, const std::string& take) {
  if (take == "reward") return ButtonCalling(ui.winUI.Get(), "NoThank");
  if (take == "triple") return ButtonCalling(ui.winUI.Get(), "TripleAdButton");
  if (take == "retry") return ButtonCalling(ui.failUI.Get(), "FailRetry");
  if (take == "skip") return ButtonCalling(ui.failUI.Get(), "FailNextButton");
  return nullptr;
}

// One line per ad the service puts on screen, with the phase of play it fell in, so a script can
// check that no ad breaks into a run or a finale.
class AdLines {
 public:
  void Report(int64_t frame, const TestAdService& ads, std::ostream& out) {
    const std::optional<AdScreen> screen = ads.CurrentScreen();
    const bool up = screen && screen->IsAd();
    // A new ad: none was up, or the one up has started its countdown again.
    if (up && (!up_ || screen->elapsed < elapsed_)) {
      const AdsManager* manager = AdsManager::Instance.Get();
      const GameManager* game = GameManager::instance.Get();
      const bool rewarded = screen->kind == AdScreen::Kind::RewardedAd;
      out << "frame " << frame << ": ad " << (rewarded ? "rewarded" : "interstitial") << " "
          << (manager ? manager->lastShowPlacement : std::string("?")) << " (phase "
          << (game ? PhaseName(game->gp) : "none") << ")\n";
    }
    up_ = up;
    elapsed_ = up ? screen->elapsed : 0;
  }

 private:
  bool up_ = false;
  float elapsed_ = 0;
};

}  // namespace

int RunHeadless(const Options& options, std::ostream& out) {
  std::optional<DragScript> drag;
  std::string error;
  if (!DragScript::FromOption(options.drag, drag, error)) {
    out << error << "\n";
    return 2;
  }
  std::optional<Bot> bot;
  if (const auto style = Bot::StyleNamed(options.autoplay)) bot.emplace(*style);
  std::optional<TapScript> taps;
  if (!options.taps.empty()) {
    taps = TapScript::Parse(options.taps, error);
    if (!taps) {
      out << error << "\n";
      return 2;
    }
  }
  // --take taps through the same finger as the script, so it needs one even without a script.
  if (!taps && (!options.take.empty() || bot)) taps = TapScript();
  Session session(options);
  lp::Engine& engine = session.Engine();
  if (!engine.LoadSceneNow(Scenes::LAUNCH_SCENE)) {
    out << "LaunchScene could not be loaded\n";
    return 1;
  }
  RewardedPress press(out);
  AdLines adLines;
  lp::Weak<GameManager> levelManager;  // the controller of the level being played
  std::optional<LevelRecord> record;
  bool tookThisLevel = false;
  int pressableFrames = 0;  // how long the chosen button has been pressable
  int levelsEnded = 0;
  std::optional<GamePhase> lastPhase;
  FinaleReport::Reset();
  uint64_t reportedFinale = FinaleReport::Revision();
  // 64 bits: `frame <= frames` stays false past the last frame even when frames is INT_MAX.
  for (int64_t frame = 1; frame <= options.frames; ++frame) {
    if (drag) drag->Feed(engine.Now(), engine.Input());
    if (bot) bot->Steer(engine);
    if (taps) taps->Feed(engine.Now(), engine.Input());
    TestAdService* ads = session.Ads();
    if (ads) {
      ads->Tick(kFrame);
      ads->WaitForDueEvents();
    }
    // A full-screen ad stops the game's clock, as the ad's own screen does on a phone.
    engine.Frame(ads && ads->CoversGame() ? 0.0f : kFrame);
    if (ads) adLines.Report(frame, *ads, out);
    if (frame == options.pressRewardedAt) press.Press(frame);
    press.Report(frame);
    if (FinaleReport::Revision() != reportedFinale) {  // the finish handed over to a screen
      reportedFinale = FinaleReport::Revision();
      out << "frame " << frame << ": " << FinaleReport::Line(FinaleReport::Current()) << "\n";
    }
    GameManager* manager = GameManager::instance.Get();
    // A level is set up once its controller has started (it then has its input translator).
    if (!manager || !manager->userInput) continue;
    if (manager != levelManager.Get()) {  // a new scene: the last level is over, a new one set up
      if (record) {
        PrintLevel(*record, out);
        if (options.levels && ++levelsEnded >= *options.levels) break;
      }
      levelManager = manager;
      record = LevelRecord{};
      record->level = manager->curLevel;
      record->moneyAtStart = G::dc.GetMoney();
      tookThisLevel = false;
      pressableFrames = 0;
      lastPhase.reset();
      out << "frame " << frame << ": phase " << PhaseName(manager->gp) << "\n";
      manager->GameStart();  // the start button, pressed as soon as the level is set up
      lastPhase = manager->gp;
      out << "frame " << frame << ": phase " << PhaseName(manager->gp) << "\n";
      continue;
    }
    record->onScreen.Frame(*manager);
    if (const PlayUI* ui = manager->playUI.Get()) {
      if (const char* shown = ResultShown(*ui)) record->result = shown;
      // The bot takes the reward of a win and retries a loss, unless --take says otherwise.
      std::string take = options.take;
      if (take.empty() && bot && ResultShown(*ui))
        take = std::string(ResultShown(*ui)) == "fail" ? "retry" : "reward";
      if (!take.empty() && !tookThisLevel && !taps->Busy()) {
        const lp::Button* button = ChosenButton(*ui, take);
        pressableFrames = button && Pressable(*button) ? pressableFrames + 1 : 0;
        // A panel pops in: a finger aims once it has come to rest, as a player's would.
        if (pressableFrames > kSettleFrames) {
          taps->TapNow(CentreOf(*button));
          tookThisLevel = true;
          out << "frame " << frame << ": take " << take << "\n";
        }
      }
    }
    if (manager->gp != lastPhase) {
      lastPhase = manager->gp;
      out << "frame " << frame << ": phase " << PhaseName(manager->gp) << "\n";
      const ModelList* chain = manager->model.Get();
      if (manager->gp == GamePhase::GameOver && chain) {
        out << "chain at the finish " << chain->Count() << "\n";
        record->chainAtFinish = chain->Count();
        if (const Sign* sign = manager->sign.Get()) record->heartsAtFinish = sign->toendnumber;
      }
    }
  }
  GameManager* manager = GameManager::instance.Get();
  if (!manager) {
    out << "no GameManager in the play scene\n";
    return 1;
  }
  if (record && manager == levelManager.Get()) PrintLevel(*record, out);
  press.Summary();
  out << "level " << manager->curLevel << "\n";
  out << "track " << manager->TrackName() << "\n";
  const GameSceneManager* loader = manager->gameSceneManager.Get();
  out << "pathTotalLength " << std::fixed << std::setprecision(3)
      << (loader ? loader->pathTotalLength : 0.0f) << "\n";
  if (const ModelList* chain = manager->model.Get()) out << "chain " << chain->Count() << "\n";
  if (const Sign* sign = manager->sign.Get()) {
    out << "hearts " << sign->heartnum << "\n";
    if (manager->gp == GamePhase::GameOver)
      out << "hearts at the finish " << sign->toendnumber << "\n";
  }
  if (FinaleReport::Current().handedOver)
    out << FinaleReport::Line(FinaleReport::Current()) << "\n";
  return 0;
}

}  // namespace lipchain
