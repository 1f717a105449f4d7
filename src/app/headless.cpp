// The headless run prints one line per phase change and a summary at the end, so scripts and
// CI can check a level end to end without a window.
#include "app/headless.h"

#include <iomanip>
#include <ostream>

#include "app/ads/test_ad_service.h"
#include "app/bot.h"
#include "app/drag_script.h"
#include "app/rewarded_press.h"
#include "app/session.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "finale/FinaleReport.h"
#include "game/GameManager.h"
#include "runner/GameSceneManager.h"
#include "vocab/Scenes.h"

namespace lipchain {

namespace {
constexpr float kFrame = 1.0f / 60.0f;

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
  Session session(options);
  lp::Engine& engine = session.Engine();
  if (!engine.LoadSceneNow(Scenes::LAUNCH_SCENE)) {
    out << "LaunchScene could not be loaded\n";
    return 1;
  }
  RewardedPress press(out);
  bool pressedStart = false;
  std::optional<GamePhase> lastPhase;
  FinaleReport::Reset();
  uint64_t reportedFinale = FinaleReport::Revision();
  for (int frame = 1; frame <= options.frames; ++frame) {
    if (drag) drag->Feed(engine.Now(), engine.Input());
    if (bot) bot->Steer(engine);
    TestAdService* ads = session.Ads();
    if (ads) ads->Tick(kFrame);
    // A full-screen ad stops the game's clock, as the ad's own screen does on a phone.
    engine.Frame(ads && ads->CoversGame() ? 0.0f : kFrame);
    if (frame == options.pressRewardedAt) press.Press(frame);
    press.Report(frame);
    if (FinaleReport::Revision() != reportedFinale) {  // the finish handed over to a screen
      reportedFinale = FinaleReport::Revision();
      out << "frame " << frame << ": " << FinaleReport::Line(FinaleReport::Current()) << "\n";
    }
    GameManager* manager = GameManager::instance.Get();
    // The level is set up once the controller has started (it then has its input translator).
    if (!manager || !manager->userInput) continue;
    if (!pressedStart) {  // the start button, pressed as soon as the level is set up
      pressedStart = true;
      if (lastPhase != manager->gp)
        out << "frame " << frame << ": phase " << PhaseName(manager->gp) << "\n";
      manager->GameStart();
      lastPhase = manager->gp;
      out << "frame " << frame << ": phase " << PhaseName(manager->gp) << "\n";
      continue;
    }
    if (manager->gp != lastPhase) {
      lastPhase = manager->gp;
      out << "frame " << frame << ": phase " << PhaseName(manager->gp) << "\n";
      const ModelList* chain = manager->model.Get();
      if (manager->gp == GamePhase::GameOver && chain)
        out << "chain at the finish " << chain->Count() << "\n";
    }
  }
  GameManager* manager = GameManager::instance.Get();
  if (!manager) {
    out << "no GameManager in the play scene\n";
    return 1;
  }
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
