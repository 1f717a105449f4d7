// The level sequence past the hand-made levels: the curve's rules (a rise over fifty levels,
// then a high hold with variety, breathers now and then), what every generated plan must hold,
// and the refusals that keep an unfair layout out. Layouts themselves are not pinned here.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runner/LevelGenerator.h"

namespace {

using namespace LevelGenerator;

// Checks the generated levels in three layers: the difficulty curve of a level number, the plan
// laid out from it, and the track data written from the plan. Refusal ties them together, giving
// the reason a plan is unfair: the sweep over many levels expects no reason, and the last test
// breaks a fair plan one rule at a time and expects the matching one. All of it is worked out from
// the level number alone, with no engine running.
constexpr int32_t kTop = kFirstGenerated + kRampLevels;  // where the curve stops rising

TEST(LevelCurve, RisesOverFiftyLevelsThenHoldsHighWithVariety) {
  // Holds the latest level that is not a breather, so the dip of a breather neither fails the
  // comparison nor lowers the bar for the level after it.
  Curve last = CurveFor(kFirstGenerated);
  EXPECT_FALSE(last.breather);
  for (int32_t level = kFirstGenerated + 1; level < kTop; ++level) {
    const Curve c = CurveFor(level);
    if (c.breather) continue;
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_GE(c.difficulty, last.difficulty);
    EXPECT_LE(c.rowGapDm, last.rowGapDm) << "decisions come faster";
    EXPECT_GE(c.twoBadPercent, last.twoBadPercent) << "more hazards";
    EXPECT_GE(c.hazardWidthCm, last.hazardWidthCm) << "narrower gaps";
    last = c;
  }
  EXPECT_GE(last.difficulty - CurveFor(kFirstGenerated).difficulty, 900);
  std::set<int32_t> held;
  for (int32_t level = kTop; level < kTop + 1000; ++level) {
    const Curve c = CurveFor(level);
    if (c.breather) continue;
    EXPECT_GE(c.difficulty, 800) << level;
    EXPECT_LE(c.difficulty, 1000) << level;
    held.insert(c.difficulty);
  }
  EXPECT_GT(held.size(), 50u) << "the hold varies from level to level";
}

TEST(LevelCurve, BreathersComeEveryFewLevelsAndAreEasierThanTheirNeighbours) {
  int sinceBreather = 0;
  for (int32_t level = kFirstGenerated + 1; level < 3000; ++level) {
    const Curve c = CurveFor(level);
    SCOPED_TRACE("level " + std::to_string(level));
    if (!c.breather) {
      // Counted up before the comparison: five ordinary levels in a row pass and the sixth fails.
      EXPECT_LT(++sinceBreather, 6) << "no breather for six levels";
      continue;
    }
    sinceBreather = 0;
    // Rules out two breathers in a row, without which the strict comparisons with both neighbours
    // could not hold.
    EXPECT_FALSE(CurveFor(level - 1).breather);
    EXPECT_LT(c.difficulty, CurveFor(level - 1).difficulty);
    EXPECT_LT(c.difficulty, CurveFor(level + 1).difficulty);
  }
}

TEST(LevelPlans, EveryLevelIsFairFullAndTakesItsTurnOfFinale) {
  const char* const finales[] = {"end0", "end1", "end2"};
  std::set<int> foods;
  for (int32_t level = kFirstGenerated; level < 1500; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Plan plan = PlanFor(level);
    EXPECT_EQ(Refusal(plan), "");
    EXPECT_EQ(plan.finale, finales[(level - 1) % 3]);
    // Distances are in tenths of a unit and the run covers 50 of them a second, so 30 to 60 s
    // means a finish between 1500 and 3000.
    const float seconds = static_cast<float>(plan.FinishDm()) / 50.0f;
    EXPECT_GE(seconds, 30.0f);
    EXPECT_LE(seconds, 60.0f);
    for (const auto& row : plan.rows)
      for (const Placed& p : row)
        if (p.kind == Kind::Gate) foods.insert(p.food);
    // The set fills over three levels, is checked on the third and then emptied, so foods from
    // earlier levels cannot help a later group.
    if ((level - kFirstGenerated) % 3 == 2) {  // any three levels in a row show every food
      EXPECT_EQ(foods.size(), 8u);
      foods.clear();
    }
  }
}

TEST(LevelPlans, BothSplineKindsAreUsed) {
  int anchors = 0, points = 0;
  for (int32_t level = kFirstGenerated; level < 60; ++level)
    (PlanFor(level).spline == Spline::Anchors ? anchors : points)++;
  EXPECT_GT(anchors, 10);
  EXPECT_GT(points, 10);
}

TEST(LevelPlans, TheSameNumberGivesTheSameTrackAndEveryLevelIsItsOwn) {
  std::set<std::string> seen;
  for (int32_t level = kFirstGenerated; level < kFirstGenerated + 30; ++level) {
    const std::string track = TrackFor(level).dump();
    EXPECT_EQ(track, TrackFor(level).dump()) << level;
    // Levels differ by more than their names.
    std::string layout = track;
    // Cuts the level number after each "Track", so "Track21" becomes "Track"; otherwise the names
    // alone would make every layout look new. The search resumes one character on because the word
    // itself stays in place.
    for (size_t at = layout.find("Track"); at != std::string::npos;
         at = layout.find("Track", at + 1))
      layout.replace(at, 5 + std::to_string(level).size(), "Track");
    EXPECT_TRUE(seen.insert(layout).second) << "level " << level << " repeats an earlier one";
  }
}

// Only bad things block a lane; a gate or good water in it leaves it clear.
bool Clear(const std::vector<Placed>& row, int lane) {
  for (const Placed& p : row)
    if (p.lane == lane && IsBad(p.kind)) return false;
  return true;
}

Placed At(Kind kind, int lane, int32_t distanceDm) {
  Placed p;
  p.kind = kind;
  p.lane = lane;
  p.distanceDm = distanceDm;
  return p;
}

// Each rule of the refusal, broken on an otherwise fair plan, refuses it.
TEST(LevelPlans, UnfairLayoutsAreRefused) {
  // The plan has to pass untouched first, or a refusal below could come from something other than
  // the break.
  const Plan fair = PlanFor(20);
  ASSERT_EQ(Refusal(fair), "");
  struct Case {
    const char* name;
    void (*breakIt)(Plan&);
    const char* says;
  };
  const Case cases[] = {
      {"a row across every lane",
       [](Plan& p) {
         auto& row = p.rows[3];
         row.clear();
         for (int lane = 0; lane < kLanes; ++lane) row.push_back(At(Kind::Board, lane, 800));
       },
       "no lane clear"},
      {"the middle lane blocked alone",
       [](Plan& p) {
         p.rows[0] = {At(Kind::Pit, kMiddleLane, 200)};
         p.rows[1].clear();
       },
       "middle lane alone"},
      {"no knife anywhere",
       [](Plan& p) {
         // Knives are turned into boards rather than removed, so rows keep their size and spacing
         // and only the missing knife is new.
         for (auto& row : p.rows)
           for (Placed& o : row)
             if (o.kind == Kind::Knife) o.kind = Kind::Board;
       },
       "no Knife"},
      {"a cure after the last bad water in the middle",
       [](Plan& p) { p.rows.back().push_back(At(Kind::Gate, kMiddleLane, p.FinishDm() - 50)); },
       "never steered"},
      {"the way out of the closing rows blocked just before them",
       [](Plan& p) {
         // Finds the first clear lane of the last row. The loop needs no bound because a fair plan
         // leaves one clear.
         int out = 0;
         while (!Clear(p.rows.back(), out)) ++out;
         // The hand takes the distance of the first thing in the third row from the end, so that
         // row must not be empty.
         p.rows[p.rows.size() - 3].push_back(
             At(Kind::Hand, out, p.rows[p.rows.size() - 3][0].distanceDm));
       },
       "closing rows is blocked"},
      {"no kerb at the end of the way out", [](Plan& p) { p.edges.clear(); },
       "edge finishes healthy"},
      {"a cure beside the left edge after its last bad water",
       [](Plan& p) { p.rows.back().push_back(At(Kind::GoodWater, 0, p.FinishDm() - 50)); },
       "held at the left edge"},
      {"a run of 70 s", [](Plan& p) { p.curve.lengthDm = 3500; }, "30 to 60 s"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one break from carrying into the next.
    Plan plan = fair;
    c.breakIt(plan);
    // Being refused is not enough: the reason must contain the case's words, or another rule may
    // have caught the plan.
    EXPECT_NE(Refusal(plan).find(c.says), std::string::npos) << c.name << ": " << Refusal(plan);
  }
}

}  // namespace
