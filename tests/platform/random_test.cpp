// Seeded random numbers: repeatable sequences, the pinned sequence and the range contracts.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

std::vector<float> Draw(uint32_t seed, int count) {
  lp::Random::InitState(seed);
  std::vector<float> values;
  for (int i = 0; i < count; ++i) values.push_back(lp::Random::Value());
  return values;
}

TEST(RandomTest, SameSeedRepeatsAndOtherSeedsDiffer) {
  EXPECT_EQ(Draw(42, 50), Draw(42, 50));
  EXPECT_NE(Draw(42, 50), Draw(43, 50));
  EXPECT_NE(Draw(0, 50), Draw(1, 50));
}

// The generator is our own so that libstdc++ and libc++ builds replay the same level layouts;
// these values pin the sequence so a change to it is noticed.
TEST(RandomTest, SequenceIsPinned) {
  lp::Random::InitState(42);
  EXPECT_EQ(lp::Random::Value(), 12776827.0f / 16777215.0f);
  EXPECT_EQ(lp::Random::Value(), 7014340.0f / 16777215.0f);
  EXPECT_EQ(lp::Random::Range(0, 1000), 448);
}

TEST(RandomTest, ValueStaysInTheClosedUnitRange) {
  lp::Random::InitState(7);
  float lowest = 1, highest = 0;
  for (int i = 0; i < 100000; ++i) {
    const float v = lp::Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  // A uniform draw this long spreads across the whole interval.
  EXPECT_LT(lowest, 0.001f);
  EXPECT_GT(highest, 0.999f);
}

TEST(RandomTest, FloatRangeStaysInsideEitherOrder) {
  struct Case {
    float min, max;
  };
  for (const Case c : {Case{-1.0f, 1.0f}, Case{2.5f, 2.5f}, Case{10.0f, -10.0f}}) {
    lp::Random::InitState(3);
    const float low = std::min(c.min, c.max), high = std::max(c.min, c.max);
    for (int i = 0; i < 10000; ++i) {
      const float v = lp::Random::Range(c.min, c.max);
      ASSERT_GE(v, low);
      ASSERT_LE(v, high);
    }
  }
}

TEST(RandomTest, IntRangeExcludesMaxAndHandlesExtremes) {
  struct Case {
    int min, max;
  };
  const Case cases[] = {{0, 3}, {-5, 5}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}};
  for (const Case& c : cases) {
    lp::Random::InitState(11);
    for (int i = 0; i < 10000; ++i) {
      const int v = lp::Random::Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
    }
  }
  EXPECT_EQ(lp::Random::Range(5, 5), 5);
  EXPECT_EQ(lp::Random::Range(5, 2), 5);
}

TEST(RandomTest, IntRangeReachesEveryValue) {
  lp::Random::InitState(5);
  std::vector<int> seen(4, 0);
  for (int i = 0; i < 4000; ++i) ++seen[static_cast<size_t>(lp::Random::Range(0, 4))];
  for (int count : seen) EXPECT_GT(count, 800);
}

}  // namespace
