// `lipchain --report`: the analytics report, from the device's own event log or, with
// --clickhouse, over every player's events in ClickHouse. Both print the same four parts:
// - the funnel per level: levels started, won, lost and quit (started with no result: left
//   mid-run, or still being played), the named progression events and the ad activity;
// - day-1 and day-7 retention by install day (a player's first day with any event);
// - ads shown per player-day (a day on which a player sent any event), by ad type;
// - the shop's sales by skin: skins sold and coins spent.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <istream>
#include <map>
#include <set>
#include <string>

namespace lipchain {

struct LevelFunnel {
  int started = 0, won = 0, lost = 0;        // the game's own level records
  int starts = 0, completes = 0, fails = 0;  // progression events
  int rewardedShows = 0, rewardedClicks = 0, rewards = 0;
  int interstitialShows = 0, interstitialClicks = 0;
  int Quit() const { return started > won + lost ? started - won - lost : 0; }
  LevelFunnel& operator+=(const LevelFunnel& other);
};

struct Retention {
  int players = 0, day1 = 0, day7 = 0;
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
  int64_t sessionCount = 0;                   // sessions.size(), or the store's count
  int64_t events = 0;
  int64_t players = 0;
  int malformed = 0;                           // lines that are not an event record; skipped
  std::map<std::string, Retention> retention;  // by install day, "2026-12-25"
  int64_t playerDays = 0;
  int64_t rewardedShowsAll = 0, interstitialShowsAll = 0;
};

// Reads JSON lines; bad lines are counted, never fatal.
Funnel ReadFunnel(std::istream& lines);
void PrintFunnel(const Funnel& funnel, std::ostream& out);
// The whole command over the local log: 0 on success, 1 when the file cannot be read.
int RunReport(const std::string& path, std::ostream& out);
// The whole command over ClickHouse (its HTTP interface at `url`, table `database`.events):
// 0 on success, 1 with the reason when the store cannot answer.
int RunClickHouseReport(const std::string& url, const std::string& database, std::ostream& out);

// The device's upload queue, when there is one: events waiting and events dropped past its cap.
void PrintQueueState(const std::string& queuePath, std::ostream& out);

// The day after `day` plus `days` ("2026-12-31" + 1 is "2027-01-01"); empty for a bad date.
std::string AddDays(const std::string& day, int days);

}  // namespace lipchain
