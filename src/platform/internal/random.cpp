// Seeded random numbers: a PCG32 generator with our own mapping to floats and ranges, so a seed
// gives the same sequence with libstdc++, libc++ and any compiler (std distributions differ).
#include "platform/random.h"

namespace lp::Random {
namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;  // odd, fixed stream
constexpr uint32_t kDefaultSeed = 0x5eed1234u;

struct Generator {
  uint64_t state = 0;

  void Seed(uint32_t seed) {
    state = 0;
    Next();
    state += seed;
    Next();
  }

  uint32_t Next() {
    const uint64_t old = state;
    state = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
  }
};

// Seeded with a fixed value until the entry point reseeds, so headless runs repeat exactly.
Generator& Gen() {
  static Generator gen = [] {
    Generator g;
    g.Seed(kDefaultSeed);
    return g;
  }();
  return gen;
}

}  // namespace

void InitState(uint32_t seed) { Gen().Seed(seed); }

float Value() {
  // 24 bits fit a float's mantissa exactly; dividing by 2^24 - 1 reaches both 0 and 1.
  const uint32_t bits = Gen().Next() >> 8u;
  return static_cast<float>(bits) / 16777215.0f;
}

float Range(float min, float max) {
  const float value = min + (max - min) * Value();
  // Guard the ends against rounding in the multiply-add.
  if (min <= max) return value < min ? min : (value > max ? max : value);
  return value > min ? min : (value < max ? max : value);
}

int Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  // Multiply-shift keeps the result below span without a modulo bias worth caring about here.
  const uint64_t offset = (static_cast<uint64_t>(Gen().Next()) * span) >> 32u;
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

}  // namespace lp::Random
