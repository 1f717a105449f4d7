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
#include "app/level_pilot.h"
#include "app/on_screen.h"
#include "app/rewarded_press.h"
#include "app/session.h"
#include "chain/FinaleReport.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/prefs.h"
#include "runner/GameSceneManager.h"
#include "services/AdsManager.h"
#include "ui/PlayUI.h"
#include "vocab/Scenes.h"

namespace lipchain {

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// One level as the run saw it, from its scene's start to the next scene.
struct LevelRecord {
  int32_t level = 0;
  int32_t moneyAtStart = 0;
  const char* result = "unfinished";
  int32_t chainAtFinish = -1;  // members and heart total when the chain reached the finish
  int32_t heartsAtFinish = 0;
  OnScreenTally onScreen;  // the runner and its counter in view during the run
};

void PrintLevel(const LevelRecord& record, const Session& session, std::ostream& out) {
  const int32_t money = G::dc.GetMoney();
  const int64_t paid = int64_t{money} - record.moneyAtStart;
  out << "level " << record.level << ": result " << record.result;
  if (record.chainAtFinish >= 0)
    out << ", chain " << record.chainAtFinish << ", hearts " << record.heartsAtFinish;
  out << ", reward paid " << paid << ", money after " << money;
  // A copy that cannot save says so on the line, so no script takes that money as kept.
  if (const std::string why = session.NotSavedReason(); !why.empty()) out << ", not saved: " << why;
  // Flushed: a script that kills the run reads every level that was announced.
  out << std::endl;
  out << "level " << record.level << ": " << record.onScreen.Line() << std::endl;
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
  PanelPresser presser;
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
        PrintLevel(*record, session, out);
        if (options.levels && ++levelsEnded >= *options.levels) break;
      }
      levelManager = manager;
      record = LevelRecord{};
      record->level = manager->curLevel;
      record->moneyAtStart = G::dc.GetMoney();
      presser.NewLevel();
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
      const std::string take = ChoiceFor(options.take, bot.has_value(), *ui);
      if (taps && presser.Step(*ui, take, *taps))
        out << "frame " << frame << ": take " << take << "\n";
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
  if (record && manager == levelManager.Get()) PrintLevel(*record, session, out);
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
