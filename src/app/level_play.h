// One level played headless from its start to its finish, by the good bot, the careless bot, a
// finger that never touches the screen or one held hard to the left or right edge, in a session of
// its own: what the level checker, the level map and the tests ask of a level ("does a careful
// player win it, and in how long?").
//   LevelPlay play = PlayLevel(42, Player::Good, assetDir);
//   if (!play.Won()) std::cout << "level 42: " << play.Outcome() << "\n";
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lipchain {

enum class Player { Good, Careless, Idle, HeldLeft, HeldRight };
const char* PlayerName(Player player);

struct LevelPlay {
  enum class Result { Won, Lost, Unfinished };
  Result result = Result::Unfinished;
  float finishSeconds = 0;  // when the chain reached the finish
  int chainAtFinish = 0;
  struct Point {
    float x, z;
  };
  std::vector<Point> runner;    // the runner's way, a point every few frames
  std::vector<Point> front;     // the chain's front member's way, at the same frames
  std::vector<Point> infected;  // where the chain's front was when a member caught bad water
  bool alwaysInView = true;     // the runner and its heart counter on screen all run long
  std::string onScreen;         // "on screen 9:16 100.0% 9:19.5 100.0%"
  // What the level holds, surveyed as the run starts (only when asked for).
  struct Thing {
    std::string kind;  // "Lips", "GoodWater", "BadWater", "Gate", "Board", "Knife", "Hand", "Pit"
    int food = -1;     // a gate's food
    float x = 0, z = 0, halfWidth = 0, halfDepth = 0;
  };
  std::vector<Thing> things;
  std::vector<Point> road;  // the road's middle, a point a metre
  float roadHalfWidth = 0;
  Point finish{0, 0};
  std::string finale;  // the finish's first child's tag
  bool Won() const { return result == Result::Won; }
  std::string Outcome() const;  // "won in 38.2 s", "lost at the finish", "never reached ..."
};

// `assetDir` empty: the game's own assets. The session's data folder is a scratch folder that
// is removed afterwards.
LevelPlay PlayLevel(int32_t level, Player player, const std::string& assetDir, bool survey = false);

}  // namespace lipchain
