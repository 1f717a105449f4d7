#include "app/level_play.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/bot.h"
#include "app/session.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "finale/FinaleReport.h"
#include "game/GameManager.h"
#include "platform/log.h"
#include "runner/Player.h"
#include "vocab/Scenes.h"

namespace lipchain {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMaxFrames = 60 * 100;  // longer than any run and its finale
constexpr int kPathEvery = 6;         // frames between two points of the runner's way

// A data folder of its own for each play, so plays never share saved progress.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> count{0};
    path_ = (fs::temp_directory_path() /
             ("lipchain_play_" + std::to_string(getpid()) + "_" + std::to_string(count++)))
                .string();
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::create_directories(path_, ec);
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

int InfectedMembers(const ModelList& chain) {
  int n = 0;
  for (const auto& member : chain.liplist)
    if (const Lip* lip = member.Get(); lip && lip->isfail) ++n;
  return n;
}

}  // namespace

const char* PlayerName(Player player) {
  switch (player) {
    case Player::Good:
      return "the good bot";
    case Player::Careless:
      return "the careless bot";
    case Player::Idle:
      return "an idle finger";
  }
  return "?";
}

std::string LevelPlay::Outcome() const {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(finishSeconds));
  switch (result) {
    case Result::Won:
      return std::string("won in ") + seconds + " s";
    case Result::Lost:
      return std::string("lost at the finish after ") + seconds + " s";
    case Result::Unfinished:
      return "never reached the finish";
  }
  return "?";
}

LevelPlay PlayLevel(int32_t level, Player player, const std::string& assetDir) {
  ScratchFolder folder;
  Options options;
  options.headless = true;
  options.level = level;
  options.assetDir = assetDir;
  options.dataDir = folder.Path();
  options.seed = 1;
  options.seedGiven = true;
  options.ads = "off";
  LevelPlay play;
  lp::Debug::SetStderrEnabled(false);
  {
    Session session(options);
    lp::Engine& engine = session.Engine();
    std::optional<Bot> bot;
    if (player == Player::Good) bot.emplace(Bot::Style::Good);
    if (player == Player::Careless) bot.emplace(Bot::Style::Careless);
    FinaleReport::Reset();
    const uint64_t before = FinaleReport::Revision();
    int started = -1, infected = 0;
    if (engine.LoadSceneNow(Scenes::LAUNCH_SCENE)) {
      for (int frame = 1; frame <= kMaxFrames; ++frame) {
        if (bot) bot->Steer(engine);
        engine.Frame(kFrame);
        GameManager* manager = GameManager::instance.Get();
        if (!manager || !manager->userInput) continue;
        if (started < 0) {
          manager->GameStart();
          started = frame;
          continue;
        }
        const ::Player* runner = manager->player.Get();
        const ModelList* chain = manager->model.Get();
        if (manager->gp == GamePhase::Play && runner && chain) {
          const glm::vec3 p = runner->GetTransform().Position();
          if ((frame - started) % kPathEvery == 0) play.runner.push_back({p.x, p.z});
          const int now = InfectedMembers(*chain);
          if (now > infected) play.infected.push_back({p.x, p.z});
          infected = now;
        }
        if (manager->gp == GamePhase::GameOver && play.finishSeconds == 0) {
          play.finishSeconds = static_cast<float>(frame - started) * kFrame;
          play.chainAtFinish = chain ? chain->Count() : 0;
        }
        if (FinaleReport::Revision() != before) {
          play.result =
              FinaleReport::Current().win ? LevelPlay::Result::Won : LevelPlay::Result::Lost;
          break;
        }
      }
    }
  }
  lp::Debug::SetStderrEnabled(true);
  return play;
}

}  // namespace lipchain
