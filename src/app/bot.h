// A player that steers by itself: it looks ahead along the track at the objects in reach of its
// chain and holds the lane that scores best. `good` steers into good water, gates and loose lips
// and around boards, knives, hands, pits and bad water; `careless` steers into the bad things and
// pays no attention to the good ones. It drives the same finger a player would, so everything the
// game does with a drag happens as in a real run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/object.h"
#include "platform/scene_object.h"

namespace lp {
class Engine;
}

namespace lipchain {

class Bot {
 public:
  enum class Style { Good, Careless };
  static std::optional<Style> StyleNamed(const std::string& name);  // "good" or "careless"

  explicit Bot(Style style) : style_(style) {}
  // Called once a frame before the engine's frame: presses, moves or lifts the finger.
  void Steer(lp::Engine& engine);

 private:
  enum class Kind { LooseLip, GoodWater, BadWater, Gate, Board, Hand, Pit };
  struct Thing {
    Kind kind;
    lp::Weak<lp::SceneObject> object;
    float halfWidth;
    bool spent = false;
  };
  void Survey(GameManager& manager);  // the track's objects, once per level
  float Value(Kind kind, bool chainInfected) const;

  Style style_;
  lp::Weak<GameManager> surveyed_;  // a weak handle: the next level's may reuse the address
  std::vector<Thing> things_;
  bool down_ = false;
  float pressX_ = 0;       // screen x of the press
  float pressOffset_ = 0;  // the runner's sideways offset at the press
  float lane_ = 0;         // the offset steered for
};

}  // namespace lipchain
