#include "app/bot.h"

#include <algorithm>
#include <cmath>

#include "chain/Lip.h"
#include "chain/ModelList.h"
#include "chain/Obsboard.h"
#include "chain/Obshand.h"
#include "chain/Obspit.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/spline.h"
#include "runner/GameSceneManager.h"
#include "runner/LevelGenerator.h"
#include "runner/Player.h"

namespace lipchain {

namespace {
constexpr int kFinger = 0;
constexpr float kReach = 4.5f;  // the widest offset a drag across half the screen reaches
constexpr float kLaneStep = 0.25f;
constexpr float kAhead = 14.0f;  // how far past the front member the bot looks
constexpr float kMemberHalf = 0.7f;
// Past an outer lane's centre there is only the road's edge: a careful player keeps to the lane
// rather than hugging the edge, where a long chain swung back in meets what stands beside it.
constexpr float kEdgePull = 0.3f;  // score lost per metre beyond the outer lane's centre

float HalfWidthOf(const lp::SceneObject& object, float fallback) {
  const lp::BoxCollider* box = object.GetComponent<lp::BoxCollider>();
  if (!box) return fallback;
  return 0.5f * box->size.x * std::abs(object.GetTransform().LossyScale().x);
}
}  // namespace

std::optional<Bot::Style> Bot::StyleNamed(const std::string& name) {
  if (name == "good") return Style::Good;
  if (name == "careless") return Style::Careless;
  return std::nullopt;
}

void Bot::Survey(GameManager& manager) {
  surveyed_ = &manager;
  things_.clear();
  const GameSceneManager* loader = manager.gameSceneManager.Get();
  const lp::SceneObject* plane = loader ? loader->plane.Get() : nullptr;
  if (!plane) return;
  std::vector<lp::SceneObject*> stack{const_cast<lp::SceneObject*>(plane)};
  while (!stack.empty()) {
    lp::SceneObject* o = stack.back();
    stack.pop_back();
    for (lp::Transform* child : o->GetTransform().Children()) stack.push_back(&child->Owner());
    std::optional<Kind> kind;
    if (o->CompareTag(G::Tag::LIPELSE) && o->GetComponent<Lip>())
      kind = Kind::LooseLip;
    else if (o->CompareTag(G::Tag::GOOGWATER))
      kind = Kind::GoodWater;
    else if (o->CompareTag(G::Tag::OBSWATER))
      kind = Kind::BadWater;
    else if (o->CompareTag(G::Tag::BRAND))
      kind = Kind::Gate;
    else if (o->GetComponent<Obsboard>())
      kind = Kind::Board;
    else if (o->GetComponent<Obshand>())
      kind = Kind::Hand;
    else if (o->GetComponent<Obspit>())
      kind = Kind::Pit;
    if (kind) things_.push_back({*kind, o, HalfWidthOf(*o, 0.5f)});
  }
}

float Bot::Value(Kind kind, bool chainInfected) const {
  const bool good = style_ == Style::Good;
  switch (kind) {
    case Kind::LooseLip:
      return good ? 2.0f : 0.0f;
    case Kind::GoodWater:
      return good ? (chainInfected ? 12.0f : 4.0f) : 0.0f;
    case Kind::Gate:
      return good ? (chainInfected ? 12.0f : 3.0f) : 0.0f;
    case Kind::BadWater:
      return good ? -30.0f : 6.0f;
    case Kind::Board:
    case Kind::Hand:
    case Kind::Pit:
      return good ? -20.0f : 4.0f;
  }
  return 0;
}

void Bot::Steer(lp::Engine& engine) {
  lp::InputState& input = engine.Input();
  GameManager* manager = GameManager::instance.Get();
  Player* runner = manager ? manager->player.Get() : nullptr;
  ModelList* chain = manager ? manager->model.Get() : nullptr;
  lp::PathFollower* follower = runner ? runner->trackFollower.Get() : nullptr;
  lp::SceneObject* model = runner ? runner->modelParent.Get() : nullptr;
  const float width = static_cast<float>(lp::Screen::Width());
  const float y = 0.42f * static_cast<float>(lp::Screen::Height());
  if (!manager || manager->gp != GamePhase::Play || !runner || !chain || !follower || !model) {
    if (down_) input.FingerUp(kFinger, {pressX_, y});
    down_ = false;
    return;
  }
  if (surveyed_.Get() != manager) Survey(*manager);
  const float offset = model->GetTransform().LocalPosition().x;
  if (!down_) {
    pressX_ = 0.5f * width;
    pressOffset_ = offset;
    lane_ = offset;
    input.FingerDown(kFinger, {pressX_, y});
    down_ = true;
  }

  // The stretch the chain covers now or will cover soon: from the runner to past the front.
  const float runnerZ = runner->GetTransform().Position().z;
  float frontZ = runnerZ;
  bool infected = false;
  for (const auto& member : chain->liplist)
    if (const Lip* lip = member.Get()) {
      frontZ = std::max(frontZ, lip->GetTransform().Position().z);
      infected = infected || lip->isfail;
    }
  // Members run straight ahead of the runner and take its world x, not the road's bends, so
  // lanes are world x; the finger sets the runner's offset from the road's middle under it.
  const float middleX = runner->GetTransform().Position().x;
  struct Seen {
    float x, half, value, nearness;
    bool alongside;  // some member is level with it now
  };
  std::vector<Seen> seen;
  for (Thing& thing : things_) {
    const lp::SceneObject* o = thing.object.Get();
    if (!o || !o->ActiveInHierarchy()) continue;
    if (thing.kind == Kind::LooseLip && !o->CompareTag(G::Tag::LIPELSE)) continue;  // joined
    if (const lp::Collider* c = o->GetComponent<lp::Collider>(); c && !c->Enabled()) continue;
    const glm::vec3 p = o->GetTransform().Position();
    // A careless player goes for a thing once: pushed back before a board, it does not try
    // the same board again and again.
    if (style_ == Style::Careless && p.z < frontZ + 1.0f) thing.spent = true;
    if (thing.spent || p.z < runnerZ - 0.5f || p.z > frontZ + kAhead) continue;
    const float ahead = std::max(0.0f, p.z - frontZ);
    seen.push_back({p.x, thing.halfWidth, Value(thing.kind, infected),
                    1.0f / (1.0f + 0.25f * ahead), p.z <= frontZ + 0.5f});
  }
  const float laneNow = middleX + lane_;
  const float outerLane = LevelGenerator::LaneOffset(LevelGenerator::kLanes - 1);
  float best = lane_, bestScore = -1e9f;
  for (float lane = -kReach; lane <= kReach + 1e-3f; lane += kLaneStep) {
    const float worldX = middleX + lane;
    float score = -0.05f * std::abs(worldX - laneNow) -
                  kEdgePull * std::max(0.0f, std::abs(lane) - outerLane);
    for (const Seen& s : seen) {
      // Bad things are given a wider berth than good ones are aimed at.
      const float margin = s.value < 0 ? kMemberHalf + 0.5f : kMemberHalf;
      const float apart = std::abs(worldX - s.x);
      const float reach = s.half + margin;
      // Members level with a bad thing sweep across everything between the lane now and the
      // new one as they follow.
      const bool swept = s.alongside && s.value < 0 && std::min(worldX, laneNow) < s.x + reach &&
                         std::max(worldX, laneNow) > s.x - reach;
      if (apart < reach || swept)
        score += s.value * s.nearness;
      else if (s.value > 0)  // nearer a good thing is a little better, to line up early
        score += 0.1f * s.value * s.nearness / (1.0f + apart);
    }
    if (score > bestScore + 1e-4f) {
      bestScore = score;
      best = lane;
    }
  }
  lane_ = best;
  const float x =
      std::clamp(pressX_ + (lane_ - pressOffset_) * width / runner->darwSpeed, 0.0f, width - 1.0f);
  input.FingerMove(kFinger, {x, y});
}

}  // namespace lipchain
