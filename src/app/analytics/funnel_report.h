// `lipchain --report`: reads the analytics event log and prints a per-level funnel: starts,
// completes, fails, rewarded and interstitial shows and clicks, and rewards paid.
#pragma once

#include <iosfwd>
#include <istream>
#include <cstdint>
#include <map>
#include <string>

namespace lipchain {

struct LevelFunnel {
  int starts = 0, completes = 0, fails = 0;
  int rewardedShows = 0, rewardedClicks = 0, rewards = 0;
  int interstitialShows = 0, interstitialClicks = 0;
};

// What the shop sold of one skin.
struct SkinSales {
  int sold = 0;
  int64_t coins = 0;  // spent on it in all
};

struct Funnel {
  std::map<int, LevelFunnel> levels;          // by level number
  std::map<std::string, int> placementShows;  // ad shows by placement
  std::map<std::string, int> sessions;        // event count by session id
  std::map<std::string, SkinSales> sales;     // shop purchases by skin id
  int events = 0;
  int malformed = 0;  // lines that are not an event record; skipped
};

// Reads JSON lines; bad lines are counted, never fatal.
Funnel ReadFunnel(std::istream& lines);
void PrintFunnel(const Funnel& funnel, std::ostream& out);
// The whole command: 0 on success, 1 when the file cannot be read.
int RunReport(const std::string& path, std::ostream& out);

}  // namespace lipchain
