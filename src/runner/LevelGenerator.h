// Levels past the hand-made ones, made from their number: the same number gives the same track
// on every machine, because every decision is taken in integers from the game's own generator
// (no platform random numbers, no float formatting). A level is planned first (rows of track
// objects across three lanes, the road's bends, the finale) and then written as a track file,
// the same JSON the hand-made levels ship as, with every object placed "along" the road.
//   nlohmann::json track = LevelGenerator::TrackFor(5000);
//   lp::InstantiateDocument(track, LevelGenerator::TrackName(5000), parent);
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace LevelGenerator {

inline constexpr int32_t kHandMadeLevels = 6;  // levels 1 to 6 ship as level/path<N>
inline constexpr int32_t kFirstGenerated = kHandMadeLevels + 1;
inline constexpr int32_t kRampLevels = 50;  // the curve rises over this many levels, then holds

bool IsGenerated(int32_t level);

// How hard a level is, from its number alone. Difficulty is in thousandths: 0 the first
// generated level, 1000 the top of the curve; a breather level sits well below its neighbours.
struct Curve {
  int32_t difficulty = 0;
  bool breather = false;
  int32_t rowGapDm = 0;       // road between rows of objects, in decimetres
  int32_t lengthDm = 0;       // the road up to its finish
  int32_t twoBadPercent = 0;  // chance that a row blocks two lanes of three
  int32_t switchPercent = 0;  // chance that the safe lane moves from one row to the next
  int32_t hazardWidthCm = 0;  // boards, knives, hands and pits: wider is a narrower gap
};
Curve CurveFor(int32_t level);

enum class Kind { Lips, GoodWater, BadWater, Gate, Board, Knife, Hand, Pit };
inline constexpr int kKinds = 8;
bool IsBad(Kind kind);
const char* KindName(Kind kind);

inline constexpr int kLanes = 3;
inline constexpr int kMiddleLane = 1;  // where a runner that is never steered stays
float LaneOffset(int lane);            // metres to the road's right
// The runner steers further out than the outer lanes reach: a kerb of bad water on the road's
// edge beside lane 0 or 2 stands this far from the middle.
float EdgeOffset(int lane);

struct Placed {
  Kind kind = Kind::Lips;
  int lane = 0;
  int32_t distanceDm = 0;
  int food = 0;       // a gate's food, 0 to 7
  bool last = false;  // the gate whose cover bonus counts
  int count = 1;      // loose lips in a line
  int32_t widthCm = 0;
  bool edge = false;  // a kerb on the road's edge beside `lane`, outside every lane
};

enum class Spline { Anchors, Points };  // automatic handles, or handles written out

struct Plan {
  int32_t level = 0;
  int attempt = 0;  // the layouts refused before this one
  Curve curve;
  std::string finale;  // "end0", "end1" or "end2"
  Spline spline = Spline::Anchors;
  std::vector<int32_t> bendsCm;  // sideways offset of the road at each 30 m anchor
  std::vector<std::vector<Placed>> rows;
  // Kerbs of bad water on the road's edges, beside the closing rows; no lane's business.
  std::vector<Placed> edges;
  int32_t FinishDm() const { return curve.lengthDm; }
};

// The plan of a generated level, retried deterministically until it passes Refusal.
Plan PlanFor(int32_t level);
// Why a plan is not a fair level, or empty when it is: a lane clear through every row (never the
// middle lane blocked alone), every kind of object and three gates, bad water waiting for a
// runner that is never steered, or held at either edge, after the last cure, a run of 30 to 60 s.
std::string Refusal(const Plan& plan);

// The track file of a plan, and of a generated level.
nlohmann::json TrackJson(const Plan& plan);
nlohmann::json TrackFor(int32_t level);

// The name a generated track is loaded and logged under: "generated/level<N>".
std::string TrackName(int32_t level);

}  // namespace LevelGenerator
