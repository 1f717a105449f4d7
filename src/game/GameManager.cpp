// Level set-up, the phase machine and the hub of the play scene.
#include "game/GameManager.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "chain/BOXhead.h"
#include "chain/FinaleReport.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Sign.h"
#include "core/FlyCoin.h"
#include "core/G.h"
#include "core/Messages.h"
#include "core/ToastManager.h"
#include "platform/engine.h"
#include "platform/game_time.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "runner/CameraManager.h"
#include "runner/GameSceneManager.h"
#include "runner/LevelGenerator.h"
#include "runner/LevelLook.h"
#include "runner/Player.h"
#include "runner/SmallPlayer.h"
#include "services/AdsManager.h"
#include "services/AudioManager.h"
#include "services/GameHaptics.h"
#include "services/SDKManager.h"
#include "ui/PlayUI.h"
#include "ui/SettingsUI.h"
#include "vocab/Scenes.h"

lp::Weak<GameManager> GameManager::instance;

void GameManager::Awake() {
  // Each freshly loaded play scene brings its own controller; the old one died with its scene.
  if (instance && instance.Get() != this) {
    lp::Destroy(&Owner());
    return;
  }
  instance = this;
  Open(*this, this);
}

void GameManager::Start() {
  G::dc.Load();
  InitGameData();
  if (playUI) playUI->UpdateUI(curLevel);
  userInput = std::make_unique<UserInput>(
      [this](glm::vec2 p) { ControlStart(p); }, [this](glm::vec2 p) { ControlMove(p); },
      [this](glm::vec2 p) { ControlStationary(p); }, [this](glm::vec2 p) { ControlEnd(p); });
  SetPhase(GamePhase::Prepare);
  if (ModelList* chain = model.Get()) chain->InitLipList();
  if (lp::SceneObject* box = lp::FindObject("Box")) {
    boxhand = box->GetComponent<BOXhead>();
    if (BOXhead* head = boxhand.Get())
      head->looklip(std::min(rulerID, 5));
    else
      lp::Debug::LogError("scene object 'Box' carries no BOXhead");
  }
}

namespace {

// The stored level, 1 on a first start. A stored value that is not a level number (a text, or
// below 1) would name a track that does not exist and leave the player stuck on a level without
// a road, so it plays level 1; the stored value stays until the next level is stored over it.
int32_t StoredLevel() {
  const std::string key = G::LEVEL;
  if (!lp::Prefs::HasKey(key)) return 1;
  const std::optional<int32_t> stored = lp::Prefs::Backend().GetInt(key);
  if (!stored) {
    lp::Debug::LogError("prefs key '" + key +
                        "': holds a text, not a level number; playing level 1");
    return 1;
  }
  if (*stored < 1) {
    lp::Debug::LogError("prefs key '" + key + "': level " + std::to_string(*stored) +
                        " is below 1; playing level 1");
    return 1;
  }
  return *stored;
}

}  // namespace

void GameManager::InitGameData() {
  curLevel = StoredLevel();
  curLevelData = G::dc.gd.GetLevelData(curLevel);
  InitPathData();
  if (Player* runner = player.Get()) runner->InitPlayer();
  if (SmallPlayer* companion = smallplayer.Get()) companion->InitSmallPlayer();
  G::LevelNum = curLevel;
}

int32_t GameManager::PathNumberFor(int32_t level) {
  if (level < 7) return level;
  const int32_t remainder = level % 6;
  return remainder == 0 ? 6 : remainder;
}

std::string GameManager::TrackName() const {
  return LevelGenerator::IsGenerated(curLevel) ? LevelGenerator::TrackName(curLevel)
                                               : "level/path" + std::to_string(rulerID);
}

void GameManager::InitPathData() {
  rulerID = PathNumberFor(curLevel);
  GameSceneManager* loader = gameSceneManager.Get();
  if (!loader) return;
  if (LevelGenerator::IsGenerated(curLevel))
    loader->InitGeneratedLevel(curLevel);
  else
    loader->InitSceneModel(TrackName());
  DressLevel(curLevel, *loader, lp::Camera::Main());
  lp::SceneObject* finish = loader->finish.Get();
  if (ModelList* chain = model.Get(); chain && finish) chain->StandAtFinish(*finish);
}

void GameManager::Update() {
  if (gp != GamePhase::Play) return;
  if (userInput) userInput->UserControl();
  if (Player* runner = player.Get()) {
    runner->ForwardMove();
    runner->PlayerMove();
  }
  if (SmallPlayer* companion = smallplayer.Get()) companion->XMove();
  LoseAnEmptyChain();
}

// A chain cut down to no member has no one left to enter the finish: without this the runner
// would run on for ever. The level is lost there and then, as at a failing finish.
void GameManager::LoseAnEmptyChain() {
  ModelList* chain = model.Get();
  if (!chain || !chain->liplist.empty()) return;
  if (PlayUI* ui = playUI.Get()) ui->HideProgress();
  SetPhase(GamePhase::GameOver);
  if (RockerPanel* rocker = Rocker()) rocker->HideRocker();
  GameOver();
}

RockerPanel* GameManager::Rocker() const {
  PlayUI* ui = playUI.Get();
  return ui ? ui->rockerPanel.Get() : nullptr;
}

void GameManager::ControlStart(glm::vec2 pos) {
  if (RockerPanel* rocker = Rocker()) rocker->SetRockerBgPos(pos);
  if (gp != GamePhase::Play) return;
  if (Player* runner = player.Get()) runner->ControlStart(pos);
}

void GameManager::ControlMove(glm::vec2 pos) {
  if (RockerPanel* rocker = Rocker()) rocker->SetRockerPos(pos);
  if (gp != GamePhase::Play) return;
  if (Player* runner = player.Get()) runner->ControlMove(pos);
}

void GameManager::ControlStationary(glm::vec2 pos) { ControlMove(pos); }

void GameManager::ControlEnd(glm::vec2 pos) {
  if (RockerPanel* rocker = Rocker()) rocker->HideRocker();
  if (gp != GamePhase::Play) return;
  if (Player* runner = player.Get()) runner->ControlEnd(pos);
}

void GameManager::GameStart() {
  PlayTapSound();
  if (playUI) playUI->HideTip();
  if (gp != GamePhase::Play) SDKManager::LogLevelResult(lp::LevelOutcome::Started, curLevel);
  SetPhase(GamePhase::Play);
}

void GameManager::GameEnd(lp::SceneObject* tagobj) {
  GameHaptics::Play(lp::HapticType::Success);
  PlayGameSound(Sound::kFinish);
  if (PlayUI* ui = playUI.Get()) ui->HideProgress();
  SetPhase(GamePhase::GameOver);
  // Input is read only during the run, so the lift that would hide the joystick is never seen.
  if (RockerPanel* rocker = Rocker()) rocker->HideRocker();
  if (Sign* counter = sign.Get()) counter->RecordLipNum();
  if (ModelList* chain = model.Get()) {
    chain->End_Perform(tagobj);
    chain->Xmoveto0();
  }
}

// Runs once per infected member at the finish; the fail screen joins it with the result panels.
void GameManager::GameOver() {
  if (SmallPlayer* companion = smallplayer.Get()) companion->endF();
  if (PlayUI* ui = playUI.Get()) ui->FailUI();
}

void GameManager::WinHandOver(const std::string& reward) {
  PlayUI* ui = playUI.Get();
  if (!ui) {
    lp::Debug::LogError("no result screen to hand the reward " + reward + " to");
    return;
  }
  if (G::LevelNum < 5)
    ui->UnlockUITrue(reward);
  else
    ui->WinUI(reward);
}

void GameManager::ShowProgress(float value) {
  if (PlayUI* ui = playUI.Get()) ui->SetProgressUI(value);
}

lp::SceneObject* GameManager::ChainFront() const {
  ModelList* chain = model.Get();
  if (!chain || chain->liplist.empty()) return nullptr;
  Lip* front = chain->liplist.back().Get();
  return front ? &front->Owner() : nullptr;
}

lp::Transform* GameManager::CounterTransform() const {
  Sign* counter = sign.Get();
  return counter ? &counter->GetTransform() : nullptr;
}

namespace {

// A result panel may be a scene object or a component on one; either way it is shown when its
// object is active in the scene.
template <class T>
bool IsShown(const lp::Weak<T>& panel) {
  T* p = panel.Get();
  if (!p) return false;
  if constexpr (std::is_base_of_v<lp::Component, T>)
    return p->Owner().ActiveInHierarchy();
  else
    return p->ActiveInHierarchy();
}

}  // namespace

// The panels whose buttons decide what comes next: an interstitial waits until they are gone.
bool GameManager::ResultShown() const {
  const PlayUI* ui = playUI.Get();
  return ui && (IsShown(ui->winUI) || IsShown(ui->failUI));
}

void GameManager::ChangeModel() {
  if (BOXhead* box = boxhand.Get()) box->changemodel();
}

void GameManager::AddMoney(int32_t amount) {
  G::dc.AddMoney(amount);
  // The player must know when coins they just saw land are not on disk.
  if (!G::dc.Save()) ToastManager::Show(Messages::NOT_SAVED, 2);
  if (playUI) playUI->UpdateUI(curLevel);
}

void GameManager::AddLevel() {
  // Wraps like the game's other 32-bit counters instead of overflowing; a wrapped level then
  // reads as below 1 and plays level 1.
  lp::Prefs::SetInt(G::LEVEL, static_cast<int32_t>(static_cast<uint32_t>(curLevel) + uint32_t{1}));
  // The level must survive a crash right after the win, like the money.
  lp::Prefs::SaveOrLog("the level");
}

void GameManager::NextLevel() {
  PlayTap();
  AddLevel();
  ReloadLevel();
}

void GameManager::ReloadLevel() {
  lp::Engine& engine = lp::Engine::Get();
  engine.LoadScene(engine.ActiveSceneName());
}

void GameManager::GoToShopScene() {
  PlayTap();
  lp::Engine::Get().LoadScene(Scenes::SHOP_SCENE);
}

void GameManager::ShowResult() { PlayTap(); }

void GameManager::ShowSettings() {
  PlayTap();
  if (SettingsUI* settings = settingsUI.Get()) settings->InitSettingUI();
}

void GameManager::PlayTap() { PlayTapSound(); }

void GameManager::ShowInterstitialVideo(const std::string& placement) {
  if (AdsManager* ads = AdsManager::Instance.Get()) ads->showInterstitialVideo(placement);
}

void GameManager::ShowNoAdTip() { AdsManager::ShowNoAdTip(); }

void GameManager::DelayAction(float time, std::function<void()> action) {
  StartRoutine(DelayAction_(time, std::move(action)), "DelayAction_");
}

lp::Routine GameManager::DelayAction_(float time, std::function<void()> action) {
  co_await lp::WaitForSeconds(time);
  if (action) action();
}

void GameManager::FlyCoins(int32_t amount, int32_t count, glm::vec3 startPos) {
  StartRoutine(FLyCoins_(amount, count, startPos), "FLyCoins_");
}

namespace {

// The money a coin flight has promised. A flight cut short by a scene change (its routine is
// destroyed at a wait, before the coins land) pays on the way out, so a reward the player took
// is never lost; a flight that lands settles it and pays through AddMoney instead.
class OwedPayment {
 public:
  explicit OwedPayment(int32_t amount) : amount_(amount) {}
  OwedPayment(const OwedPayment&) = delete;
  OwedPayment& operator=(const OwedPayment&) = delete;
  ~OwedPayment() {
    if (settled_) return;
    G::dc.AddMoney(amount_);
    G::dc.Save();
    lp::Debug::Log("coin flight cut short; " + std::to_string(amount_) + " paid");
  }
  void Settle() { settled_ = true; }

 private:
  int32_t amount_;
  bool settled_ = false;
};

}  // namespace

// Clones up to count coins onto the canvas, each set off a little from startPos so they spread.
std::vector<lp::Weak<FlyCoin>> GameManager::LaunchCoins(int32_t count, glm::vec3 startPos) {
  std::vector<lp::Weak<FlyCoin>> coins;
  lp::SceneObject* canvas = lp::FindObject("Canvas");
  if (!canvas && count > 0) lp::Debug::LogError("coin flight: no scene object named 'Canvas'");
  for (int32_t i = 0; canvas && i < count; ++i) {
    lp::SceneObject* made = lp::Instantiate(flyCoinTemplate, &canvas->GetTransform());
    if (!made) break;  // the loader said why; one line is enough
    FlyCoin* coin = made->GetComponent<FlyCoin>();
    if (!coin) {
      lp::Debug::LogError("coin flight: template '" + flyCoinTemplate.name +
                          "' carries no FlyCoin");
      lp::Destroy(made);
      break;
    }
    const float a = lp::Random::Range(-coin->range, coin->range);
    const float b = lp::Random::Range(-coin->range, coin->range);
    coin->startPos = {startPos.x + a, startPos.y + b, startPos.z};
    coins.push_back(coin);
  }
  return coins;
}

lp::Routine GameManager::FLyCoins_(int32_t amount, int32_t count, glm::vec3 startPos) {
  OwedPayment owed(amount);
  float timer = 0;
  const float duration = G::FLY_COINS_DURATION;
  const glm::vec3 target = playUI ? playUI->CollectMoneyPosition() : startPos;
  const std::vector<lp::Weak<FlyCoin>> coins = LaunchCoins(count, startPos);
  // The coins land one after another over the flight's second half, each counted up on the
  // money counter as it lands; the last lands when the flight ends, as before.
  const int32_t moneyBefore = G::dc.GetMoney();
  const auto landsAt = [&coins, duration](size_t i) {
    return duration *
           (0.55f + 0.45f * static_cast<float>(i + 1) / static_cast<float>(coins.size()));
  };
  size_t landed = 0;
  while (timer < duration) {
    timer += lp::Time::DeltaTime();
    co_await lp::EndOfFrame();
    for (size_t i = 0; i < coins.size(); ++i)
      if (FlyCoin* coin = coins[i].Get())
        coin->GetTransform().SetPosition(
            SlerpPosition(coin->startPos, target, std::min(timer / landsAt(i), 1.0f)));
    while (landed < coins.size() && timer >= landsAt(landed)) {
      ++landed;
      const int64_t shown = moneyBefore + int64_t{amount} * static_cast<int64_t>(landed) /
                                              static_cast<int64_t>(coins.size());
      if (PlayUI* ui = playUI.Get()) ui->CoinArrived(static_cast<int32_t>(shown));
    }
  }
  if (PlayUI* ui = playUI.Get()) ui->BlowCoinText();
  co_await lp::WaitForSeconds(0.1f);
  owed.Settle();
  AddMoney(amount);
  for (const lp::Weak<FlyCoin>& weak : coins)
    if (FlyCoin* coin = weak.Get()) lp::Destroy(&coin->Owner());
}

LP_REGISTER_COMPONENT(GameManager, LP_FIELD(GameManager, player), LP_FIELD(GameManager, playUI),
                      LP_FIELD(GameManager, settingsUI), LP_FIELD(GameManager, model),
                      LP_FIELD(GameManager, sign), LP_FIELD(GameManager, cameramanager),
                      LP_FIELD(GameManager, smallplayer), LP_FIELD(GameManager, gameSceneManager),
                      LP_FIELD(GameManager, flyCoinTemplate), LP_FIELD(GameManager, badTexture),
                      LP_FIELD(GameManager, foodObjs));
LP_REGISTER_METHODS(GameManager, LP_METHOD(GameManager, GameStart),
                    LP_METHOD(GameManager, NextLevel), LP_METHOD(GameManager, ReloadLevel),
                    LP_METHOD(GameManager, GoToShopScene), LP_METHOD(GameManager, ShowResult),
                    LP_METHOD(GameManager, ShowSettings));
