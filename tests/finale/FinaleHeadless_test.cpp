// Each finish kind played end to end by the headless entry point on the fixture tracks of
// tests/finale/data (written by make_tracks.py): a straight road, four loose lips, and bad water
// across the road on the failing ones. The summary states the finale, its result and reward.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/fixture_assets.h"
#include "support/headless_run.h"

namespace {

std::string RunLevel(const lp::test::FixtureAssets& fixture, int level) {
  constexpr int kFrames = 2400;  // 40 s: the run, the longest finale and a margin
  return lp::test::PlayHeadless(level, kFrames, fixture.Root(),
                                fixture.Beside("data" + std::to_string(level)));
}

// The summary's last lines, from the hand-over on.
std::string FinaleLines(const std::string& out) {
  std::istringstream lines(out);
  std::string line, found;
  while (std::getline(lines, line))
    if (line.find("finale ") != std::string::npos) found += line + "\n";
  return found;
}

TEST(FinaleHeadless, EachFinishKindReachesItsHandOver) {
  // The game's assets with the fixture tracks in place of the real ones.
  const lp::test::FixtureAssets fixture(
      "finale", std::string(LIPCHAIN_TEST_DATA_DIR) + "/../finale/data/level");
  ASSERT_TRUE(fixture.Ok());
  struct Case {
    int level;
    const char* handOver;  // the line printed when the finish hands over, and again at the end
  };
  // Four lips join the two of the play scene: six arrive. The boxes add 2+3+5+2+3+5 to the six
  // hearts, 26: the climb reaches 5 cubes' worth, cube index 4. The staged finales pay 100.
  const Case cases[] = {
      {1, "finale end0 win reward 26 hearts 26 cube 4"},
      {2, "finale end1 win reward 100 hearts 6"},
      {3, "finale end2 win reward 100 hearts 6"},
      {4, "finale end0 fail hearts 6"},
      {5, "finale end1 fail hearts 6"},
      {6, "finale end2 fail hearts 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    const std::string out = RunLevel(fixture, c.level);
    EXPECT_NE(out.find("chain at the finish 6"), std::string::npos) << out;
    const std::string line = std::string(c.handOver) + "\n";
    EXPECT_EQ(FinaleLines(out).substr(FinaleLines(out).find(": ") + 2), line + line) << out;
  }
}

}  // namespace
