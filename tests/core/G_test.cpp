// Shared vocabulary helpers: money and time labels, the chance helper and the array dump.
#include "core/G.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <list>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "support/engine_fixture.h"

namespace {

TEST(GTest, FormatNumLabels) {
  struct Case {
    int32_t num;
    const char* expected;
  };
  // The unit is chosen from the number before rounding, so 999950 stays in thousands and reads
  // 1000.0K, and only 1000001 moves on to M. Negative numbers are printed in full, whatever their
  // size.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1000"},  // thresholds are strict
      {1001, "1.0K"},
      {1049, "1.0K"},
      {1050, "1.1K"},  // 1.04999995 as a float, 1.050000 at seven digits
      {1250, "1.3K"},  // an exact half goes away from zero, not to even
      {1500, "1.5K"},
      {1950, "2.0K"},
      {999950, "1000.0K"},
      {999999, "1000.0K"},
      {1000000, "1000.0K"},
      {1000001, "1.0M"},
      {1234567, "1.2M"},
      {2500000, "2.5M"},
      {1000000000, "1000.0M"},
      {1000000001, "1.0B"},
      {INT_MAX, "2.1B"},
      {-1, "-1"},
      {-5000, "-5000"},
      {-2500000, "-2500000"},
      {INT_MIN, "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(G::FormatNum(c.num), c.expected) << c.num;
}

TEST(GTest, FormatTimeLabels) {
  struct Case {
    int32_t seconds;
    const char* expected;
  };
  // Minutes are not split into hours, so 6000 s reads 100:00. For negative times both parts keep
  // their sign: -75 is -1 minute and -15 seconds, and INT_MIN leaves a remainder of -8, padded to
  // -08.
  const Case cases[] = {
      {0, "00:00"},
      {59, "00:59"},
      {60, "01:00"},
      {75, "01:15"},
      {3599, "59:59"},
      {6000, "100:00"},
      {-75, "-01:-15"},  // truncation toward zero
      {INT_MIN, "-35791394:-08"},
  };
  for (const Case& c : cases) EXPECT_EQ(G::FormatTime(c.seconds), c.expected) << c.seconds;
}

TEST(GTest, GuessAtTheEndsOfTheScale) {
  // A wrong comparison at either end would show only when a draw lands exactly on that end, hence
  // 10000 draws of each kind over many seeds.
  for (uint32_t seed = 0; seed < 200; ++seed) {
    lp::Random::InitState(seed);
    for (int draw = 0; draw < 50; ++draw) {
      ASSERT_FALSE(G::Guess(0.0f)) << "seed " << seed;
      ASSERT_TRUE(G::Guess(1.0f)) << "seed " << seed;
    }
  }
}

TEST(GTest, GuessFollowsTheProbability) {
  lp::Random::InitState(99);
  int hits = 0;
  for (int i = 0; i < 20000; ++i) hits += G::Guess(0.25f) ? 1 : 0;
  // The standard deviation for 20000 draws at 0.25 is about 0.003, so 0.02 is a wide margin, and
  // the set seed makes the run repeatable.
  EXPECT_NEAR(hits / 20000.0, 0.25, 0.02);
}

TEST(GTest, DebugArrayLines) {
  lp::Debug::SetStderrEnabled(false);
  lp::LogCapture capture;
  G::DebugArray(std::vector<int>{1, 2, 3}, "arr");
  // An empty name drops the colon along with the name, leaving only the brackets.
  G::DebugArray(std::vector<int>{}, "");
  G::DebugArray(std::list<float>{}, "x");
  G::DebugArray(std::array<std::string, 2>{"lip", "cover"}, "tags");
  const char* plain[] = {"a"};
  G::DebugArray(plain, "");
  // Switched back on before the comparison, because the setting is shared and would otherwise
  // carry over into later tests.
  lp::Debug::SetStderrEnabled(true);
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"arr: [ 1 2 3 ]", "[ ]", "x: [ ]",
                                                       "tags: [ lip cover ]", "[ a ]"}));
}

class CleanContentContainerTest : public lp::test::EngineFixture {};

TEST_F(CleanContentContainerTest, EveryDirectChildGoesAtTheEndOfTheFrame) {
  lp::SceneObject* container = engine().CreateObject("Content");
  // Weak handles turn false once their object is destroyed, which lets the test look at children
  // that may be gone.
  std::vector<lp::Weak<lp::SceneObject>> children;
  for (const char* name : {"A", "B", "C", "D"})
    children.emplace_back(engine().CreateObject(name, &container->GetTransform()));
  lp::Weak<lp::SceneObject> grandchild(engine().CreateObject("A1", &children[0]->GetTransform()));
  // The cleaning runs inside an update so that the same callback can look at the children
  // afterwards, in the frame that removes them. The count of four keeps it from running on a
  // container already emptied.
  AddRecorder(container, "content")->onUpdate = [&] {
    if (container->GetTransform().Children().size() == 4)
      G::CleanContentContainer(container->GetTransform());
    // Still there for the rest of the frame: callers may go on reading them.
    for (const auto& child : children) EXPECT_TRUE(child);
  };
  Step();
  // Removing children while walking the list by index could pass over every second one, so each of
  // the four is checked.
  for (const auto& child : children) EXPECT_FALSE(child) << "no child is skipped";
  EXPECT_FALSE(grandchild);
  EXPECT_TRUE(container->GetTransform().Children().empty());
}

}  // namespace
