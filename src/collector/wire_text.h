// The text rules the collector and the game's analytics path both keep: whole numbers and option
// values on a command line, database names and web addresses that may reach a query, hex ids,
// and the UTC times of the event log and of ClickHouse. Standard library only, so the collector
// still shares nothing with the game but its wire format and this.
//   long long n = 0;
//   if (!wire::ParseWhole(text, n)) ...
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace wire {

// True when the whole of `text` is one integer that fits `out` (no sign of '+', no spaces).
template <typename Int>
bool ParseWhole(std::string_view text, Int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// The next word of the command line after args[i], moving i onto it; false with "<option> needs
// a value" in `error` when the command line ends first.
inline bool TakeOptionValue(const std::string& option, const std::vector<std::string>& args,
                            size_t& i, std::string& out, std::string& error) {
  if (i + 1 >= args.size()) {
    error = option + " needs a value";
    return false;
  }
  out = args[++i];
  return true;
}

// A ClickHouse database name that cannot change the query it is put in: a letter or '_', then
// letters, digits or '_', at most 64.
inline bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// "http://" or "https://", something after it, and no white space.
inline bool IsHttpUrl(std::string_view text) {
  const size_t host = text.rfind("http://", 0) == 0 ? 7 : text.rfind("https://", 0) == 0 ? 8 : 0;
  return host > 0 && text.size() > host && text.find_first_of(" \t\r\n") == std::string_view::npos;
}

// Exactly `digits` lowercase hex digits: how event, player and session ids are written.
inline bool IsHexId(std::string_view text, size_t digits) {
  if (text.size() != digits) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// `digits` lowercase hex digits from a 64-bit generator's output, 16 to a draw.
template <typename Bits>
std::string HexDigits(Bits& bits, size_t digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(digits, '0');
  uint64_t word = 0;
  for (size_t i = 0; i < digits; ++i) {
    if (i % 16 == 0) word = bits();
    out[i] = kHex[word & 15];
    word >>= 4;
  }
  return out;
}

// A time in UTC: "2026-12-23T19:50:01.234Z" for the event log, or "2026-12-23 19:50:01" as
// ClickHouse reads a DateTime.
enum class UtcStyle { IsoMillis, DateTime };
inline std::string UtcText(int64_t unixMs, UtcStyle style) {
  const std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  if (style == UtcStyle::IsoMillis)
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(unixMs % 1000));
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

}  // namespace wire
