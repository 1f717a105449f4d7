// The game-wide state of G and its formatting helpers.
#include "core/G.h"

#include "platform/engine.h"

#include <cstdio>
#include <cstdlib>

#include "platform/random.h"

DataCenter G::dc;
int32_t G::LevelNum = 0;
bool G::DebugTools = false;

namespace {

// The quotient to seven significant digits, then to tenths with halves away from zero, as an
// integer count of tenths. Going through the decimal digits (not binary arithmetic) is what
// makes 1050 read 1.1K: as a float, 1050 / 1000 is 1.04999995, which is 1.050000 at seven digits.
int64_t TenthsOf(float quotient) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(quotient));
  int64_t mantissa = 0;  // the seven digits as an integer
  const char* cursor = buffer;
  for (; *cursor != '\0' && *cursor != 'e' && *cursor != 'E'; ++cursor) {
    // Skip the decimal separator, whatever the C locale makes it.
    if (*cursor >= '0' && *cursor <= '9') mantissa = mantissa * 10 + (*cursor - '0');
  }
  const int exponent = *cursor != '\0' ? std::atoi(cursor + 1) : 0;
  // value = mantissa * 10^(exponent - 6), so tenths = mantissa * 10^(exponent - 5).
  int shift = exponent - 5;
  if (shift >= 0) {
    for (; shift > 0; --shift) mantissa *= 10;
    return mantissa;
  }
  if (shift < -7) return 0;
  int64_t divisor = 1;
  for (; shift < 0; ++shift) divisor *= 10;
  return (mantissa + divisor / 2) / divisor;
}

// Always a point as the separator: a fixed form so the coin label reads the same on every
// device, whatever its locale.
std::string OneDecimal(float quotient, const char* suffix) {
  const int64_t tenths = TenthsOf(quotient);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + suffix;
}

// At least two digits, zero-padded after the sign ("-05", "07", "100").
std::string TwoDigits(int32_t value) {
  const int64_t wide = value;
  const int64_t magnitude = wide < 0 ? -wide : wide;
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2) digits.insert(0, "0");
  return wide < 0 ? "-" + digits : digits;
}

}  // namespace

std::string G::FormatNum(int32_t num) {
  const auto value = static_cast<float>(num);
  if (num >= 1000000001) return OneDecimal(value / 1000000000.0f, "B");
  if (num >= 1000001) return OneDecimal(value / 1000000.0f, "M");
  if (num >= 1001) return OneDecimal(value / 1000.0f, "K");
  return std::to_string(num);
}

std::string G::FormatTime(int32_t num) { return TwoDigits(num / 60) + ":" + TwoDigits(num % 60); }

bool G::Guess(float probability) { return lp::Random::Value() > 1.0f - probability; }

void G::CleanContentContainer(lp::Transform& contentContainer) {
  for (lp::Transform* child : contentContainer.Children()) lp::Destroy(&child->Owner());
}
