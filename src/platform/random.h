// Seeded random numbers with the same sequence on every compiler and standard library.
//   Random::InitState(42);
//   float spread = Random::Range(-1.0f, 1.0f);
#pragma once

#include <cstdint>

namespace lp::Random {
void InitState(uint32_t seed);      // restarts the sequence
float Value();                      // uniform in [0, 1], both ends included
float Range(float min, float max);  // uniform in [min, max], both ends included
int Range(int min, int max);        // uniform in [min, max), max excluded; min when max <= min
}  // namespace lp::Random
