// Level generation. A plan is drawn from a splitmix sequence seeded by the level number and the
// attempt, so two machines (or the desktop and the web build) draw the same numbers and take the
// same decisions; floats appear only when the plan is written out as positions.
#include "runner/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/spline_math.h"

namespace LevelGenerator {
namespace {

using nlohmann::json;

constexpr int32_t kFirstRowDm = 200;      // the start is clear for the first 20 m
constexpr int32_t kFinishClearDm = 120;   // and so are the last 12 m before the finish
constexpr int32_t kBendDm = 300;          // road anchors stand 30 m apart
constexpr int32_t kRunOutDm = 60;         // road past the finish, under the finale
constexpr int32_t kLipPitchDm = 25;       // loose lips of one line stand 2.5 m apart
constexpr float kRunnerSpeed = 5;         // metres a second, the runner's default
constexpr float kFinishOffset = -0.539f;  // the finish set's root beside its trigger
constexpr int kMaxAttempts = 256;         // levels 7 to 99,999 need at most 61
constexpr int32_t kWaterWidthCm = 260;    // as the hand-made waters
constexpr int32_t kGateWidthCm = 280;
// The runner steers to 5 m from the middle, past the outer lanes: bad water in an outer lane
// reaches to the road's edge, and the closing rows put a kerb of bad water on each edge they
// leave open, on the outer 0.8 m of the road: a runner held at the edge runs through it, one
// steered half a screen out (4.5 m) passes it.
constexpr int32_t kRoadEdgeCm = 600;
constexpr int32_t kKerbWidthCm = 80;
constexpr const char* kFoods[] = {"BreadBottom", "BreadTop", "Bacon",    "Egg",
                                  "Meat",        "Onion",    "Tomatoes", "Vegetables"};

// splitmix64: small, fast, and the same on every platform.
class Draw {
 public:
  explicit Draw(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int32_t Below(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(Next() % uint64_t(n)); }
  bool Percent(int32_t p) { return Below(100) < p; }

 private:
  uint64_t state_;
};

uint64_t Seed(int32_t level, int attempt, uint64_t stream) {
  Draw d((uint64_t(uint32_t(level)) << 20) ^ (uint64_t(uint32_t(attempt)) << 8) ^ stream);
  return d.Next();
}

// The hazards a level draws from: each kind in turn, shuffled, so every kind comes up.
class Deck {
 public:
  explicit Deck(Draw& draw) : draw_(draw) {}
  Kind Take() {
    if (next_ == cards_.size()) Shuffle();
    return cards_[next_++];
  }

 private:
  void Shuffle() {
    for (size_t i = cards_.size() - 1; i > 0; --i)
      std::swap(cards_[i], cards_[size_t(draw_.Below(int32_t(i + 1)))]);
    next_ = 0;
  }
  Draw& draw_;
  std::array<Kind, 6> cards_{Kind::BadWater, Kind::BadWater, Kind::Board,
                             Kind::Knife,    Kind::Hand,     Kind::Pit};
  size_t next_ = cards_.size();
};

bool Clear(const std::vector<Placed>& row, int lane) {
  for (const Placed& p : row)
    if (p.lane == lane && IsBad(p.kind)) return false;
  return true;
}
bool Taken(const std::vector<Placed>& row, int lane) {
  for (const Placed& p : row)
    if (p.lane == lane) return true;
  return false;
}

// Kinds that decide whether a member is infected at the finish.
bool Cures(Kind kind) { return kind == Kind::GoodWater || kind == Kind::Gate; }

// Gentle bends that swing from side to side, wider as the curve rises.
void PlanRoad(Plan& plan, Draw& draw) {
  plan.spline = draw.Percent(50) ? Spline::Anchors : Spline::Points;
  const int32_t swing = 40 + plan.curve.difficulty * 60 / 1000;  // at most a metre, as by hand
  int32_t side = draw.Percent(50) ? 1 : -1;
  for (int32_t z = kBendDm; z < plan.curve.lengthDm - kFinishClearDm; z += kBendDm) {
    plan.bendsCm.push_back(side * (swing / 2 + draw.Below(swing / 2 + 1)));
    side = -side;
  }
}

// Rows of objects across the three lanes, with a safe lane (`path`) through every row.
class RowPlanner {
 public:
  RowPlanner(Plan& plan, Draw& draw)
      : plan_(plan),
        c_(plan.curve),
        draw_(draw),
        deck_(draw),
        rows_(int((c_.lengthDm - kFinishClearDm - kFirstRowDm) / c_.rowGapDm) + 1),
        maxLips_(std::max(2, int((c_.rowGapDm - 90) / kLipPitchDm) + 1)),
        path_(draw.Below(kLanes)) {}

  void Run() {
    for (int i = 0; i < rows_; ++i) {
      row_.clear();
      at_ = kFirstRowDm + i * c_.rowGapDm + (i == 0 ? 0 : draw_.Below(11) - 5);
      MovePath(i);
      if (i >= rows_ - 2)
        Closing();
      else if (i == 0)
        First();
      else
        Middle(i);
      // A line of loose lips draws the chain along it: the safe lane stays put after one.
      lured_ = std::any_of(row_.begin(), row_.end(),
                           [](const Placed& p) { return p.kind == Kind::Lips; });
      plan_.rows.push_back(row_);
    }
  }

 private:
  void MovePath(int i) {
    const std::vector<Placed>* before = i > 0 ? &plan_.rows.back() : nullptr;
    // The safe lane moves only to a lane the row before leaves clear too, so a long chain can
    // already be in it while it passes that row.
    if (before && i < rows_ - 2 && !lured_ && draw_.Percent(c_.switchPercent)) {
      const int other = (path_ + 1 + draw_.Below(kLanes - 1)) % kLanes;
      if (Clear(*before, other)) path_ = other;
    }
    // The lane of the closing rows is taken a row early, where the last gate stands.
    if (i >= rows_ - 3 && path_ == kMiddleLane) {
      const int other = draw_.Percent(50) ? 0 : 2;
      path_ = before && !Clear(*before, other) ? 2 - other : other;
    }
  }

  void Put(Kind kind, int lane) {
    Placed p;
    p.kind = kind;
    p.lane = lane;
    p.distanceDm = at_;
    p.widthCm = kind == Kind::GoodWater || kind == Kind::BadWater ? kWaterWidthCm
                : kind == Kind::Gate                              ? kGateWidthCm
                : kind == Kind::Hand                              ? c_.hazardWidthCm - 40
                                                                  : c_.hazardWidthCm;
    // A line of lips ends well before the next row.
    if (kind == Kind::Lips) p.count = std::min(maxLips_, 3 + draw_.Below(2));
    if (kind == Kind::Gate) p.food = int((uint32_t(plan_.level) * 3u + uint32_t(gates_++)) % 8u);
    row_.push_back(p);
  }

  // Bad water for whoever is not steering: the middle lane and the side away from the path.
  void Closing() {
    Put(Kind::BadWater, kMiddleLane);
    Put(Kind::BadWater, 2 - path_);
  }

  void First() {
    Put(Kind::Lips, path_);
    if (!draw_.Percent(c_.twoBadPercent)) return;
    // One draw at a time: the order of a call's arguments differs between compilers.
    const int lane = (path_ + 1 + draw_.Below(2)) % kLanes;
    Put(deck_.Take(), lane);
  }

  void Middle(int i) {
    // The lanes a row leaves clear lie side by side: a chain in any of them reaches the safe
    // lane of the next row without sweeping across this row's bad things. So a single bad
    // thing never stands in the middle alone.
    const int bads = draw_.Percent(c_.twoBadPercent) ? 2 : 1;
    std::array<int, 2> others{(path_ + 1) % kLanes, (path_ + 2) % kLanes};
    if (path_ != kMiddleLane)
      others = {2 - path_, kMiddleLane};
    else if (draw_.Percent(50))
      std::swap(others[0], others[1]);
    for (int b = 0; b < bads; ++b) Put(deck_.Take(), others[size_t(b)]);
    // Something worth taking in the safe lane, more often on easier levels: the second row
    // always offers good water, every third row a gate, and so does the row before the
    // closing ones, whose gate cures whatever the chain caught on the way.
    const int roll = draw_.Below(100);
    const int offer = 75 - c_.difficulty * 25 / 1000;
    const bool nearTheEnd = i >= rows_ - 4;  // where leaving the safe lane costs the level
    // The same offer may come from two rules; their order is the rule, so they stay apart.
    // NOLINTBEGIN(bugprone-branch-clone)
    if (i == 1)
      Put(Kind::GoodWater, path_);
    else if (i % 3 == 2 || i == rows_ - 3)
      Put(Kind::Gate, path_);
    else if (roll < offer / 2 && !nearTheEnd)
      Put(Kind::Lips, path_);
    else if (roll < offer * 3 / 4)
      Put(Kind::GoodWater, path_);
    else if (roll < offer)
      Put(Kind::Gate, path_);
    // NOLINTEND(bugprone-branch-clone)
    // Loose lips to one side, where a single bad thing leaves the lane beside it open.
    if (bads == 1 && !nearTheEnd && !Taken(row_, others[1]) && draw_.Percent(35))
      Put(Kind::Lips, others[1]);
  }

  Plan& plan_;
  const Curve& c_;
  Draw& draw_;
  Deck deck_;
  const int rows_;
  const int maxLips_;
  int path_;  // the lane a careful player takes through the row
  int gates_ = 0;
  bool lured_ = false;
  int32_t at_ = 0;
  std::vector<Placed> row_;
};

// The cover bonus counts at the level's last gate.
void MarkLastGate(Plan& plan) {
  for (auto r = plan.rows.rbegin(); r != plan.rows.rend(); ++r)
    for (Placed& p : *r)
      if (p.kind == Kind::Gate) {
        p.last = true;
        return;
      }
}

Placed Kerb(int lane, int32_t distanceDm) {
  Placed p;
  p.kind = Kind::BadWater;
  p.lane = lane;
  p.distanceDm = distanceDm;
  p.widthCm = kKerbWidthCm;
  p.edge = true;
  return p;
}

// A kerb level with each closing row's bad water on each edge that row leaves open: a finger held
// hard to one side is infected at the finish, whoever steers into bad things picks among them at
// once, and the first kerb is in sight while the chain still passes the last gate in its lane.
void PlanKerbs(Plan& plan) {
  constexpr size_t kClosingRows = 2;
  for (size_t i = plan.rows.size() >= kClosingRows ? plan.rows.size() - kClosingRows : 0;
       i < plan.rows.size(); ++i) {
    const std::vector<Placed>& row = plan.rows[i];
    if (row.empty()) continue;
    for (int lane : {0, kLanes - 1}) {
      const bool covered = std::any_of(row.begin(), row.end(), [lane](const Placed& p) {
        return p.lane == lane && p.kind == Kind::BadWater;
      });
      if (!covered) plan.edges.push_back(Kerb(lane, row[0].distanceDm));
    }
  }
}

Plan Attempt(int32_t level, int attempt) {
  Plan plan;
  plan.level = level;
  plan.attempt = attempt;
  plan.curve = CurveFor(level);
  static const char* const kFinales[] = {"end0", "end1", "end2"};
  plan.finale = kFinales[(level - 1) % 3];
  Draw draw(Seed(level, attempt, 0x6c657665ull));
  PlanRoad(plan, draw);
  RowPlanner(plan, draw).Run();
  MarkLastGate(plan);
  PlanKerbs(plan);
  return plan;
}

json Vec(double x, double y, double z) { return json::array({x, y, z}); }

json Along(const Placed& p, double offset) {
  return {{"distance", p.distanceDm / 10.0}, {"offset", offset}};
}
json Along(const Placed& p) { return Along(p, static_cast<double>(LaneOffset(p.lane))); }

// Where a water stands across the road and how wide it is: an outer lane's bad water grows on
// its outer side to the road's edge; a kerb stands at the edge.
struct Span {
  double offset, width;
};
Span WaterSpan(const Placed& p) {
  const double side = p.lane == kMiddleLane ? 0.0 : (p.lane < kMiddleLane ? -1.0 : 1.0);
  if (p.edge) return {static_cast<double>(EdgeOffset(p.lane)), p.widthCm / 100.0};
  if (p.kind != Kind::BadWater || side == 0.0) return {LaneOffset(p.lane), p.widthCm / 100.0};
  const double inner = std::abs(LaneOffset(p.lane)) - p.widthCm / 200.0;
  const double edge = kRoadEdgeCm / 100.0;
  return {side * (inner + edge) / 2, edge - inner};
}

json Collider(double width, double height, double depth) {
  return {{"type", "BoxCollider"},
          {"size", Vec(width, height, depth)},
          {"center", Vec(0, height / 2, 0)}};
}

// Unique object names in the way the hand-made tracks have them: "Pit", "Pit2", ...
class Names {
 public:
  std::string Next(const std::string& base) {
    const int n = ++used_[base];
    return n == 1 ? base : base + std::to_string(n);
  }

 private:
  std::map<std::string, int> used_;
};

void WriteObject(const Placed& p, const std::string& track, Names& names, int& lipNumber,
                 json& lips, json& waters, json& gates, json& hazards) {
  const double w = p.widthCm / 100.0;
  switch (p.kind) {
    case Kind::Lips:
      for (int i = 0; i < p.count; ++i) {
        const std::string number = (lipNumber < 10 ? "0" : "") + std::to_string(lipNumber);
        ++lipNumber;
        const std::string name = "Lip_" + number;
        const std::string base = track + "/Lips/" + name;
        Placed at = p;
        at.distanceDm = p.distanceDm + i * kLipPitchDm;
        lips.push_back(
            {{"template", "lip/LipModel"},
             {"name", name},
             {"tag", "lipelse"},
             {"along", Along(at)},
             {"components",
              json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                           {{"type", "Lip"},
                            {"bug", base + "/Bug"},
                            {"foodBody", base + "/Food"},
                            {"mainRender", base + "/Body"},
                            {"badRender", base + "/Body/Spots"},
                            {"fx", base + "/Fx"},
                            {"lipbody", base + "/Body"},
                            {"Trans_Z", 1.5},
                            {"startmove", false}}})}});
      }
      return;
    case Kind::GoodWater:
    case Kind::BadWater: {
      const bool good = p.kind == Kind::GoodWater;
      const Span span = WaterSpan(p);
      waters.push_back({{"template", good ? "track/GoodWater" : "track/BadWater"},
                        {"name", names.Next(p.edge ? "Kerb"
                                            : good ? "GoodWater"
                                                   : "BadWater")},
                        {"tag", good ? "goodwater" : "obswater"},
                        {"along", Along(p, span.offset)},
                        {"scale", Vec(span.width / 4.0, 1, 0.8)}});
      return;
    }
    case Kind::Gate: {
      const std::string food = kFoods[p.food];
      gates.push_back({{"template", "track/Gate" + food},
                       {"name", names.Next("Gate" + food)},
                       {"tag", "brand"},
                       {"along", Along(p)},
                       {"components", json::array({Collider(w, 3, 0.6),
                                                   {{"type", "BrandDoor"}, {"isend", p.last}}})}});
      return;
    }
    case Kind::Board:
    case Kind::Knife:
    case Kind::Hand:
    case Kind::Pit: {
      const double depth = p.kind == Kind::Board   ? 0.4
                           : p.kind == Kind::Knife ? 0.3
                           : p.kind == Kind::Hand  ? 1.0
                                                   : 2.0;
      const std::string kind = KindName(p.kind);
      json o = {{"template", "track/" + kind},
                {"name", names.Next(kind)},
                {"along", Along(p)},
                {"components", json::array({Collider(w, 1.5, depth)})}};
      if (p.kind == Kind::Knife) o["tag"] = "knife";
      hazards.push_back(std::move(o));
      return;
    }
  }
}

json RoadJson(const Plan& plan) {
  // Anchors in world metres: swinging bends, then a straight run through the finish.
  std::vector<glm::vec3> anchors{{0, 0, 0}};
  for (size_t i = 0; i < plan.bendsCm.size(); ++i)
    anchors.push_back({static_cast<float>(plan.bendsCm[i]) / 100.0f, 0,
                       static_cast<float>((i + 1) * size_t{kBendDm}) / 10.0f});
  anchors.push_back({0, 0, static_cast<float>(plan.FinishDm() - kRunOutDm) / 10.0f});
  anchors.push_back({0, 0, static_cast<float>(plan.FinishDm() + kRunOutDm) / 10.0f});
  json bezier = {{"type", "BezierPath"}};
  json list = json::array();
  if (plan.spline == Spline::Anchors) {
    for (const glm::vec3& a : anchors) list.push_back(Vec(a.x, a.y, a.z));
    bezier["anchors"] = list;
  } else {
    // Handles written out, flat along the road at each anchor: each bend is an S that leaves
    // and enters its anchors straight ahead.
    for (size_t i = 0; i < anchors.size(); ++i) {
      const glm::vec3& a = anchors[i];
      if (i > 0) {
        const float reach = (a.z - anchors[i - 1].z) / 3;
        list.push_back(Vec(anchors[i - 1].x, 0, anchors[i - 1].z + reach));
        list.push_back(Vec(a.x, 0, a.z - reach));
      }
      list.push_back(Vec(a.x, a.y, a.z));
    }
    bezier["points"] = list;
  }
  return {{"name", "Road"},
          {"components", json::array({bezier,
                                      {{"type", "RoadMeshCreator"},
                                       {"roadWidth", 12},
                                       {"thickness", 0.3},
                                       {"textureTiling", 1},
                                       {"roadMaterial",
                                        {{"name", "road"},
                                         {"colors",
                                          {{"_BaseColor", json::array({0.95, 0.89, 0.84, 1})},
                                           {"_EdgeColor", json::array({1.0, 0.55, 0.45, 1})}}},
                                         {"floats", {{"_EdgeWidth", 0.035}}}}}}})}};
}

// The road's length as the loader measures it, so the finish stands where the straight ends.
float RoadLength(const json& road) {
  const json& bezier = road["components"][0];
  std::vector<glm::vec3> points;
  const bool anchors = bezier.contains("anchors");
  for (const json& p : bezier[anchors ? "anchors" : "points"])
    points.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
  lp::BezierPathData data;
  if (anchors) {
    data = lp::BezierPathData::FromAnchors(points, false);
  } else {
    data.points = points;
  }
  return lp::VertexPath(data).Length();
}

}  // namespace

bool IsGenerated(int32_t level) { return level >= kFirstGenerated; }

Curve CurveFor(int32_t level) {
  Curve c;
  const int32_t step = std::max<int32_t>(0, level - kFirstGenerated);
  Draw draw(Seed(level, 0, 0x63757276ull));
  // Rising, then holding high with variety; every fifth level a breather.
  int32_t d = step < kRampLevels ? step * 1000 / kRampLevels : 800 + draw.Below(201);
  c.breather = step % 5 == 4;
  if (c.breather) d = d * 2 / 5;
  c.difficulty = d;
  c.rowGapDm = 200 - d * 45 / 1000;
  c.lengthDm = 1700 + d * 80 / 100 + draw.Below(121);  // 34 to 52 s at the default speed
  c.twoBadPercent = 10 + d * 60 / 1000;
  c.switchPercent = 20 + d * 50 / 1000;
  c.hazardWidthCm = 260 + d * 60 / 1000;
  return c;
}

bool IsBad(Kind kind) {
  return kind == Kind::BadWater || kind == Kind::Board || kind == Kind::Knife ||
         kind == Kind::Hand || kind == Kind::Pit;
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Lips:
      return "Lips";
    case Kind::GoodWater:
      return "GoodWater";
    case Kind::BadWater:
      return "BadWater";
    case Kind::Gate:
      return "Gate";
    case Kind::Board:
      return "Board";
    case Kind::Knife:
      return "Knife";
    case Kind::Hand:
      return "Hand";
    case Kind::Pit:
      return "Pit";
  }
  return "?";
}

float LaneOffset(int lane) { return 3.0f * static_cast<float>(lane - kMiddleLane); }

float EdgeOffset(int lane) {
  const float middleCm = static_cast<float>(2 * kRoadEdgeCm - kKerbWidthCm) / 2.0f;
  return middleCm / 100.0f * static_cast<float>(lane - kMiddleLane);
}

std::string Refusal(const Plan& plan) {
  if (plan.rows.empty()) return "no rows";
  // The lane out of the closing rows is open for two rows before them, so the chain is in it
  // well before the bad water.
  for (int lane = 0; lane < kLanes; ++lane) {
    if (!Clear(plan.rows.back(), lane)) continue;
    for (size_t back = 1; back <= std::min<size_t>(4, plan.rows.size()); ++back)
      if (!Clear(plan.rows[plan.rows.size() - back], lane))
        return "the lane out of the closing rows is blocked just before them";
  }
  std::array<bool, kKinds> seen{};
  int gates = 0;
  for (size_t i = 0; i < plan.rows.size(); ++i) {
    const std::vector<Placed>& row = plan.rows[i];
    bool open = false;
    for (int lane = 0; lane < kLanes; ++lane)
      open = open || (Clear(row, lane) && (i == 0 || Clear(plan.rows[i - 1], lane)));
    if (!open)
      return "row " + std::to_string(i + 1) +
             " leaves no lane clear that the row before leaves clear";
    if (!Clear(row, kMiddleLane) && Clear(row, 0) && Clear(row, 2))
      return "row " + std::to_string(i + 1) +
             " blocks the middle lane alone: a chain changing sides sweeps across it";
    for (const Placed& p : row) {
      seen[size_t(p.kind)] = true;
      if (p.kind == Kind::Gate) ++gates;
    }
  }
  for (int k = 0; k < kKinds; ++k)
    if (!seen[size_t(k)]) return std::string("no ") + KindName(Kind(k));
  // Three gates or more: the first three of each level take the next three foods in turn, so
  // any three levels in a row show all eight.
  if (gates < 3) return "fewer than three gates";
  // A runner that is never steered keeps to the middle lane: the last thing there that
  // changes a member's health must be bad water.
  Kind lastMiddle = Kind::Lips;
  for (const std::vector<Placed>& row : plan.rows)
    for (const Placed& p : row)
      if (p.lane == kMiddleLane && (Cures(p.kind) || p.kind == Kind::BadWater)) lastMiddle = p.kind;
  if (lastMiddle != Kind::BadWater) return "a runner that is never steered finishes healthy";
  // A runner held at an edge meets the bad water of the outer lane beside it, reaching to the
  // edge, and that lane's cures, perhaps: the last of them must be bad water, or a kerb.
  for (int lane : {0, kLanes - 1}) {
    int32_t lastBad = -1, lastCure = -1;
    for (const std::vector<Placed>& row : plan.rows)
      for (const Placed& p : row)
        if (p.lane == lane && p.kind == Kind::BadWater)
          lastBad = std::max(lastBad, p.distanceDm);
        else if (p.lane == lane && Cures(p.kind))
          lastCure = std::max(lastCure, p.distanceDm);
    for (const Placed& p : plan.edges)
      if (p.lane == lane) lastBad = std::max(lastBad, p.distanceDm);
    if (lastBad <= lastCure)
      return std::string("a runner held at the ") + (lane == 0 ? "left" : "right") +
             " edge finishes healthy";
  }
  const float seconds = static_cast<float>(plan.FinishDm()) / 10.0f / kRunnerSpeed;
  if (seconds < 30 || seconds > 60) return "the run would not last 30 to 60 s";
  return {};
}

Plan PlanFor(int32_t level) {
  Plan plan;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    plan = Attempt(level, attempt);
    if (Refusal(plan).empty()) return plan;
  }
  return plan;  // not reached on any level tried; the checker names such a level
}

json TrackJson(const Plan& plan) {
  const std::string track = "Track" + std::to_string(plan.level);
  json lips = json::array(), waters = json::array(), gates = json::array(), hazards = json::array();
  Names names;
  int lipNumber = 3;  // the play scene's chain holds Lip_01 and Lip_02
  for (const std::vector<Placed>& row : plan.rows)
    for (const Placed& p : row)
      WriteObject(p, track, names, lipNumber, lips, waters, gates, hazards);
  for (const Placed& p : plan.edges)
    WriteObject(p, track, names, lipNumber, lips, waters, gates, hazards);
  json road = RoadJson(plan);
  const double finish = RoadLength(road) - kRunOutDm / 10.0;
  json finale = {
      {"template", "level/finale/" + plan.finale},
      {"name", "FinishSet"},
      {"along",
       {{"distance", finish}, {"offset", static_cast<double>(kFinishOffset)}, {"turn", false}}}};
  return {{"name", track},
          {"components", json::array()},
          {"children", json::array({road,
                                    {{"name", "Lips"}, {"children", lips}},
                                    {{"name", "Waters"}, {"children", waters}},
                                    {{"name", "Gates"}, {"children", gates}},
                                    {{"name", "Hazards"}, {"children", hazards}},
                                    finale})}};
}

json TrackFor(int32_t level) { return TrackJson(PlanFor(level)); }

std::string TrackName(int32_t level) { return "generated/level" + std::to_string(level); }

}  // namespace LevelGenerator
