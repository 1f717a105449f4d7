/*
 * Runs one level in a headless session of its own and records what became of it in a LevelPlay.
 * PlayLevel loads the launch scene, waits for the game manager to have its input, starts the run,
 * then steps the engine at a fixed 60 frames a second. The finger or bot acts before each engine
 * frame, and the chain, the runner and the on-screen tally are read after it. If asked, Survey
 * walks the track once, on the frame the run starts. The loop ends when FinaleReport's revision
 * changes, or at the frame limit with the result still Unfinished.
 */
#include "app/level_play.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/bot.h"
#include "app/drag_script.h"
#include "app/on_screen.h"
#include "app/session.h"
#include "chain/BrandDoor.h"
#include "chain/FinaleReport.h"
#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Obsboard.h"
#include "chain/Obshand.h"
#include "chain/Obspit.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/spline.h"
#include "runner/GameSceneManager.h"
#include "runner/Player.h"
#include "vocab/Scenes.h"

namespace lipchain {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
// 9000 frames, or 150 s of game time at kFrame. HeldFinger derives its last time point from this,
// so the finger stays down for longer than the loop can last.
constexpr int kMaxFrames = 60 * 150;  // longer than any run and its finale, pushed back or not
// Ten points for each second of play.
constexpr int kPathEvery = 6;         // frames between two points of the runner's way

// A data folder of its own for each play, so plays never share saved progress.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> count{0};
    // The process id separates programs running side by side, and the atomic counter separates
    // plays within one program.
    path_ = (fs::temp_directory_path() /
             ("lipchain_play_" + std::to_string(getpid()) + "_" + std::to_string(count++)))
                .string();
    // A process that had the same id may have left a folder behind, so it is emptied first. The
    // error codes keep a failed file operation from throwing.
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

// The member furthest ahead: where the chain meets what lies on the road first.
glm::vec3 FrontOf(const ModelList& chain, glm::vec3 runner) {
  // With an empty chain, or with every member behind the runner, the front is the runner's own
  // position.
  glm::vec3 front = runner;
  for (const auto& member : chain.liplist)
    if (const Lip* lip = member.Get(); lip && lip->GetTransform().Position().z > front.z)
      front = lip->GetTransform().Position();
  return front;
}

int InfectedMembers(const ModelList& chain) {
  int n = 0;
  for (const auto& member : chain.liplist)
    if (const Lip* lip = member.Get(); lip && lip->isfail) ++n;
  return n;
}

// A box collider's reach on the ground, scaled.
void Extent(const lp::SceneObject& o, LevelPlay::Thing& thing) {
  const glm::vec3 scale = o.GetTransform().LossyScale();
  // An object without a box collider counts as one unit square, whatever its scale.
  thing.halfWidth = thing.halfDepth = 0.5f;
  if (const lp::BoxCollider* box = o.GetComponent<lp::BoxCollider>()) {
    // A mirrored object has a negative scale, hence abs: a box 2 wide scaled by -1.5 reaches 1.5
    // to either side.
    thing.halfWidth = 0.5f * box->size.x * std::abs(scale.x);
    thing.halfDepth = 0.5f * box->size.z * std::abs(scale.z);
  }
}

// Goes through the children first, then sorts the object itself by the first test that matches,
// tags before components. A LIPELSE object without a Lip falls through to the later tests.
void SurveyObject(lp::SceneObject& o, LevelPlay& play) {
  for (lp::Transform* child : o.GetTransform().Children()) SurveyObject(child->Owner(), play);
  LevelPlay::Thing thing;
  if (o.CompareTag(G::Tag::LIPELSE) && o.GetComponent<Lip>())
    thing.kind = "Lips";
  else if (o.CompareTag(G::Tag::GOOGWATER))
    thing.kind = "GoodWater";
  else if (o.CompareTag(G::Tag::OBSWATER))
    thing.kind = "BadWater";
  else if (const BrandDoor* door = o.GetComponent<BrandDoor>()) {
    thing.kind = "Gate";
    thing.food = static_cast<int>(door->foodType);
  } else if (o.GetComponent<Obsboard>())
    thing.kind = o.CompareTag("knife") ? "Knife" : "Board";
  else if (o.GetComponent<Obshand>())
    thing.kind = "Hand";
  else if (o.GetComponent<Obspit>())
    thing.kind = "Pit";
  // Tested apart from the kinds, so a finish is recorded even when it is not a listed thing. If
  // several objects carry the tag, the last one visited stays.
  if (o.CompareTag(G::Tag::FINISH)) {
    const glm::vec3 p = o.GetTransform().Position();
    play.finish = {p.x, p.z};
    if (lp::Transform* first = o.GetTransform().GetChild(0)) play.finale = first->Owner().Tag();
  }
  if (thing.kind.empty()) return;
  const glm::vec3 p = o.GetTransform().Position();
  thing.x = p.x;
  thing.z = p.z;
  Extent(o, thing);
  play.things.push_back(thing);
}

void Survey(GameManager& manager, LevelPlay& play) {
  GameSceneManager* loader = manager.gameSceneManager.Get();
  lp::SceneObject* plane = loader ? loader->plane.Get() : nullptr;
  if (!plane) return;
  SurveyObject(*plane, play);
  // The things are already gathered here, so a level without a road still reports them, with road
  // empty and roadHalfWidth 0.
  if (loader->trackPaths.empty()) return;
  lp::BezierPath* road = loader->trackPaths[0].Get();
  if (!road) return;
  const lp::VertexPath& path = road->Path();
  // A road 250.4 long gives 251 points, at 0, 1, and so on up to 250.
  for (float d = 0; d <= path.Length(); d += 1.0f) {
    const glm::vec3 p = path.GetPointAtDistance(d, lp::EndOfPathInstruction::Stop);
    play.road.push_back({p.x, p.z});
  }
  const auto* mesh = road->GetComponent<lp::RoadMeshCreator>();
  play.roadHalfWidth = mesh ? mesh->roadWidth / 2 : 2;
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
    case Player::HeldLeft:
      return "a finger held at the left edge";
    case Player::HeldRight:
      return "a finger held at the right edge";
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

namespace {

// A finger that goes down at one side of the screen and slides across all of it to the other,
// where it stays: the runner steers out to its limit and never comes back.
std::optional<DragScript> HeldFinger(Player player) {
  // For the other players there is no finger, and PlayLevel then feeds no drag input.
  if (player != Player::HeldLeft && player != Player::HeldRight) return std::nullopt;
  const int width = lp::Screen::Width(), y = lp::Screen::Height() / 3;
  const bool left = player == Player::HeldLeft;
  const auto at = [y](int x) { return std::to_string(x) + "," + std::to_string(y); };
  const std::string from = at(left ? width - 1 : 0), to = at(left ? 0 : width - 1);
  std::string error;
  // On a 540x960 screen a finger held left gives "0.1:539,320;0.6:0,320;160:0,320". The repeated
  // last point keeps it down until 160 s, past the 150 s limit.
  return DragScript::Parse(
      "0.1:" + from + ";0.6:" + to + ";" + std::to_string(kMaxFrames / 60 + 10) + ":" + to, error);
}

}  // namespace

LevelPlay PlayLevel(int32_t level, Player player, const std::string& assetDir, bool survey) {
  ScratchFolder folder;
  Options options;
  options.headless = true;
  options.level = level;
  options.assetDir = assetDir;
  options.dataDir = folder.Path();
  // A fixed seed, so that plays of a level do not differ by a seed taken from the clock.
  options.seed = 1;
  options.seedGiven = true;
  options.ads = "off";
  LevelPlay play;
  lp::Debug::SetStderrEnabled(false);
  {
    // The inner block ends the session before log output to stderr is switched on again. The
    // scratch folder is declared earlier, so it outlives the session that uses it.
    Session session(options);
    lp::Engine& engine = session.Engine();
    std::optional<Bot> bot;
    if (player == Player::Good) bot.emplace(Bot::Style::Good);
    if (player == Player::Careless) bot.emplace(Bot::Style::Careless);
    std::optional<DragScript> finger = HeldFinger(player);
    OnScreenTally onScreen;
    FinaleReport::Reset();
    // Read before any frame runs: a revision that differs from this one means that this play's
    // finale has reported.
    const uint64_t before = FinaleReport::Revision();
    int started = -1, infected = 0;
    if (engine.LoadSceneNow(Scenes::LAUNCH_SCENE)) {
      for (int frame = 1; frame <= kMaxFrames; ++frame) {
        if (finger) finger->Feed(engine.Now(), engine.Input());
        if (bot) bot->Steer(engine);
        engine.Frame(kFrame);
        GameManager* manager = GameManager::instance.Get();
        // Frames spent waiting for the scene count towards kMaxFrames, but not towards the finish
        // time.
        if (!manager || !manager->userInput) continue;
        if (started < 0) {
          manager->GameStart();
          started = frame;
          if (survey) Survey(*manager, play);
          continue;
        }
        onScreen.Frame(*manager);
        // The leading :: picks the game's runner class; plain Player is this namespace's enum.
        const ::Player* runner = manager->player.Get();
        const ModelList* chain = manager->model.Get();
        if (manager->gp == GamePhase::Play && runner && chain) {
          const glm::vec3 p = runner->GetTransform().Position();
          if ((frame - started) % kPathEvery == 0) {
            // The runner and the front are added together, so equal indexes in both lists belong
            // to the same frame.
            play.runner.push_back({p.x, p.z});
            const glm::vec3 f = FrontOf(*chain, p);
            play.front.push_back({f.x, f.z});
          }
          const int now = InfectedMembers(*chain);
          if (now > infected) {
            const glm::vec3 f = FrontOf(*chain, p);
            play.infected.push_back({f.x, f.z});
          }
          // Stored when the count falls too, so a later catch shows as a rise again: 0, 2, 1, 2
          // gives two points, one for each rise.
          infected = now;
        }
        // A finish time of 0 marks the first GameOver frame; the run began on an earlier frame, so
        // the stored time is above 0. For example, 2292 frames give 38.2 s.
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
    play.onScreen = onScreen.Line();
    // A fresh tally's line reads 100.0% for both shapes, so equal text means that no counted frame
    // lost the runner or its counter.
    play.alwaysInView = play.onScreen == OnScreenTally().Line();
  }
  lp::Debug::SetStderrEnabled(true);
  return play;
}

}  // namespace lipchain
