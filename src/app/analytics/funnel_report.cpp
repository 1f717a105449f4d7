/*
 * Analytics events are folded into one Funnel of counts, which PrintFunnel turns into the text
 * report. ReadFunnel fills it from the local JSON lines, with Count sorting each event by kind and
 * CountDays adding retention at the end; RunClickHouseReport fills the same structure from SQL
 * answers. The two ways must keep the same rules, such as a player's install day being the first
 * day with any event. Both report functions return 0 after printing a report and 1 with a message
 * when their source cannot be read.
 */
#include "app/analytics/funnel_report.h"

#include <httplib.h>

#include <charconv>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/analytics/event_log.h"
#include "app/analytics/event_queue.h"

namespace lipchain {

namespace {

// A missing key and a value that is not a string both give an empty text, so an odd record is
// counted somewhere instead of throwing.
std::string Text(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Ad events carry the stored level as plain digits, progression events "Level" and digits.
// Nothing readable gives -1, kept as its own row so odd records stay visible.
int LevelOf(std::string text) {
  if (text.rfind("Level", 0) == 0) text.erase(0, 5);
  int level = -1;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, level);
  // The number must fill the whole rest: "Level12" and "12" give 12, while "12a" and an empty text
  // give -1.
  return ec == std::errc() && ptr == end && !text.empty() ? level : -1;
}

// Adds one event to the counters of its kind. Other kinds, such as "init" and "design", change
// nothing here and show up in the event total alone.
void Count(Funnel& f, const nlohmann::json& e) {
  const std::string kind = Text(e, "kind");
  if (kind == "level") {
    const auto level = e.find("level");
    // Level events carry the level as a JSON number, unlike the texts that LevelOf reads. Without
    // a whole number the event goes to row -1.
    LevelFunnel& row =
        f.levels[level != e.end() && level->is_number_integer() ? level->get<int>() : -1];
    const std::string result = Text(e, "result");
    if (result == "start") ++row.started;
    if (result == "won") ++row.won;
    if (result == "lost") ++row.lost;
  } else if (kind == "progression") {
    LevelFunnel& row = f.levels[LevelOf(Text(e, "progression"))];
    const std::string status = Text(e, "status");
    if (status == "start") ++row.starts;
    if (status == "complete") ++row.completes;
    if (status == "fail") ++row.fails;
  } else if (kind == "ad") {
    LevelFunnel& row = f.levels[LevelOf(Text(e, "adNetwork"))];
    const std::string action = Text(e, "action");
    // Any other adType, a missing one included, counts as an interstitial.
    const bool rewarded = Text(e, "adType") == "rewarded_video";
    if (action == "show") {
      // The choice yields the counter itself, not a copy, so the increment lands in the row or in
      // the total.
      ++(rewarded ? row.rewardedShows : row.interstitialShows);
      ++(rewarded ? f.rewardedShowsAll : f.interstitialShowsAll);
      ++f.placementShows[Text(e, "placement")];
    }
    if (action == "clicked") ++(rewarded ? row.rewardedClicks : row.interstitialClicks);
    if (action == "reward_received") ++row.rewards;
  } else if (kind == "purchase") {
    SkinSales& sales = f.sales[Text(e, "item")];
    // A sale without a readable price still counts as sold and adds no coins.
    ++sales.sold;
    const auto price = e.find("price");
    if (price != e.end() && price->is_number_integer()) sales.coins += price->get<int64_t>();
  }
}

// Each player's days with any event, for retention and player-days.
void CountDays(Funnel& f, const std::map<std::string, std::set<std::string>>& days) {
  f.players = static_cast<int64_t>(days.size());
  for (const auto& [player, seen] : days) {
    f.playerDays += static_cast<int64_t>(seen.size());
    // Days are texts with the year first, so the set's order is the calendar's and its first entry
    // is the earliest day. It is not empty, because a player enters the map together with a day.
    const std::string& install = *seen.begin();
    Retention& r = f.retention[install];
    ++r.players;
    // A player seen on the 1st, 2nd and 8th of a month counts for both day 1 and day 7. Being seen
    // on the 3rd alone after the 1st counts for neither. An unreadable day makes AddDays return an
    // empty text, which is not in the set.
    if (seen.count(AddDays(install, 1))) ++r.day1;
    if (seen.count(AddDays(install, 7))) ++r.day7;
  }
}

std::string Percent(int part, int whole) {
  // A dash stands for no share at all, which differs from 0% and avoids dividing by zero.
  if (whole <= 0) return "-";
  std::ostringstream out;
  // The 100.0 makes the division a floating-point one: 1 of 3 prints as 33%, where whole numbers
  // would lose the fraction before rounding.
  out << std::fixed << std::setprecision(0) << 100.0 * part / whole << "%";
  return out.str();
}

}  // namespace

// Feeds the "all" row of the table. A counter added to LevelFunnel has to be added here too, or
// that row leaves it out.
LevelFunnel& LevelFunnel::operator+=(const LevelFunnel& o) {
  started += o.started;
  won += o.won;
  lost += o.lost;
  starts += o.starts;
  completes += o.completes;
  fails += o.fails;
  rewardedShows += o.rewardedShows;
  rewardedClicks += o.rewardedClicks;
  rewards += o.rewards;
  interstitialShows += o.interstitialShows;
  interstitialClicks += o.interstitialClicks;
  return *this;
}

std::string AddDays(const std::string& day, int days) {
  std::tm t{};
  int y = 0, m = 0, d = 0;
  // Anything but ten characters that read as three numbers gives an empty text, which callers can
  // look up without finding a day.
  if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) return "";
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  // The day may run past the end of its month, and timegm carries it over: day 30 of a 31-day
  // month plus 7 is 37, which becomes day 6 of the next month.
  t.tm_mday = d + days;
  t.tm_hour = 12;
  // Both conversions are in UTC, so the machine's time zone and its daylight saving cannot shift
  // the day.
  const std::time_t when = timegm(&t);
  std::tm out{};
  gmtime_r(&when, &out);
  char text[16];
  // The remainders bound the width of each number, so the result fits the buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", (out.tm_year + 1900) % 10000,
                (out.tm_mon + 1) % 100, out.tm_mday % 100);
  return text;
}

Funnel ReadFunnel(std::istream& lines) {
  Funnel f;
  std::map<std::string, std::set<std::string>> days;  // player -> days with events
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    // With exceptions turned off, a broken line, such as one cut short by a crash, comes back as
    // discarded and is counted below as malformed.
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.is_object() || Text(e, "kind").empty()) {
      ++f.malformed;
      continue;
    }
    ++f.events;
    ++f.sessions[Text(e, "session")];
    const std::string time = Text(e, "time");
    // The first ten characters are the day. An event with a shorter time still counts everywhere
    // else, but adds no player and no player-day. Events that name no player are taken together as
    // one player with an empty id.
    if (time.size() >= 10) days[Text(e, "player")].insert(time.substr(0, 10));
    Count(f, e);
  }
  // Waits for the last line, because the install day is known once all of a player's days are in;
  // the lines need not be in order of time.
  CountDays(f, days);
  // Kept apart from the map, because the ClickHouse report knows the number of sessions without
  // having their ids.
  f.sessionCount = static_cast<int64_t>(f.sessions.size());
  return f;
}

void PrintFunnel(const Funnel& f, std::ostream& out) {
  out << f.events << " events in " << f.sessionCount << " sessions of " << f.players
      << (f.players == 1 ? " player" : " players");
  if (f.malformed) out << " (" << f.malformed << " unreadable lines skipped)";
  out << "\n\nfunnel per level (quit: started with no result)\n";
  // These names and the values listed in the row function below must stay in the same order and
  // number: the label and ten values for eleven heads.
  const char* heads[] = {"level",    "started",   "won",     "lost",      "quit",      "prog.done",
                         "rv shows", "rv clicks", "rewards", "int shows", "int clicks"};
  for (const char* h : heads) out << std::setw(11) << h;
  out << "\n";
  LevelFunnel total;
  auto row = [&out](const std::string& label, const LevelFunnel& r) {
    out << std::setw(11) << label;
    for (int v : {r.started, r.won, r.lost, r.Quit(), r.completes, r.rewardedShows,
                  r.rewardedClicks, r.rewards, r.interstitialShows, r.interstitialClicks})
      out << std::setw(11) << v;
    out << "\n";
  };
  for (const auto& [level, r] : f.levels) {
    // The map is sorted by level, so the records without a readable level come first, shown as
    // "?". They are part of the "all" row as well.
    row(level < 0 ? "?" : std::to_string(level), r);
    total += r;
  }
  row("all", total);
  // Left out when no rewarded ad was shown, as there is no share to give.
  if (total.rewardedShows > 0)
    out << "\nrewarded ads watched to the reward: " << Percent(total.rewards, total.rewardedShows)
        << "\n";
  out << "\nretention by install day\n";
  out << std::setw(12) << "installed" << std::setw(10) << "players" << std::setw(10) << "day 1"
      << std::setw(10) << "day 7"
      << "\n";
  for (const auto& [day, r] : f.retention)
    out << std::setw(12) << day << std::setw(10) << r.players << std::setw(10)
        << Percent(r.day1, r.players) << std::setw(10) << Percent(r.day7, r.players) << "\n";
  out << "\nads shown per player-day (" << f.playerDays << " player-days)\n";
  // Three shows over two player-days print as 1.50, and with no player-days at all the result is
  // 0.00.
  auto perDay = [&f](int64_t shows) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2)
         << (f.playerDays > 0 ? static_cast<double>(shows) / static_cast<double>(f.playerDays)
                              : 0.0);
    return text.str();
  };
  out << "  rewarded_video  " << perDay(f.rewardedShowsAll) << "\n";
  out << "  interstitial    " << perDay(f.interstitialShowsAll) << "\n";
  if (!f.placementShows.empty()) {
    out << "\nad shows by placement\n";
    // Left and right alignment stay set on the stream, unlike the width, so the switch back to
    // right is needed for the number columns that follow.
    for (const auto& [placement, n] : f.placementShows)
      out << "  " << std::left << std::setw(24) << placement << std::right << n << "\n";
  }
  if (!f.sales.empty()) {
    out << "\nshop sales by skin (sold, coins spent)\n";
    for (const auto& [item, sales] : f.sales)
      out << "  " << std::left << std::setw(24) << item << std::right << std::setw(6) << sales.sold
          << std::setw(10) << sales.coins << "\n";
  }
  if (f.levels.count(0))
    out << "\nlevel 0: ads seen before any level was stored (the first level of a fresh "
           "install)\n";
}

void PrintQueueState(const std::string& queuePath, std::ostream& out) {
  std::error_code ec;
  // Tested first because EventQueue::Open creates a missing file, and a report should not leave an
  // empty queue behind.
  if (!std::filesystem::is_regular_file(queuePath, ec)) return;
  auto queue = EventQueue::Open(queuePath);
  if (!queue) return;
  out << "\nupload queue: " << queue->Size() << " events waiting for the collector";
  if (const int64_t dropped = queue->Dropped())
    out << ", " << dropped << " dropped when it was full";
  out << "\n";
}

int RunReport(const std::string& path, std::ostream& out) {
  std::ifstream in(path);
  // Just a file that cannot be opened ends here. An empty one goes on and gives a report of zeros.
  if (!in) {
    out << "no analytics yet: " << path << " cannot be read\n";
    return 1;
  }
  out << "analytics: " << path << "\n";
  PrintFunnel(ReadFunnel(in), out);
  return 0;
}

namespace {

// Rows of a TabSeparated answer, cells split; the store's texts are ours (no tabs inside).
std::vector<std::vector<std::string>> Rows(const std::string& answer) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(answer);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream cellsIn(line);
    // An empty cell at the end of a line is not returned by getline, so a row can come out shorter
    // than its query's column list. Callers must check the size before they index.
    for (std::string cell; std::getline(cellsIn, cell, '\t');) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

int64_t Int(const std::string& text) {
  int64_t value = 0;
  // A text that does not start with a number leaves the 0 in place.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

// Runs the queries one after another and fills the Funnel as ReadFunnel would. Nothing of the
// report is printed until they have all succeeded.
int RunClickHouseReport(const std::string& url, const std::string& database, std::ostream& out) {
  httplib::Client http(url);
  http.set_connection_timeout(3, 0);
  http.set_read_timeout(60, 0);
  // Shared by all the queries. A failed one stores its message here and returns no rows, so the
  // loops below simply do nothing; a later success does not clear the message, and the test near
  // the end still finds it.
  std::string failure;
  auto query = [&](const std::string& sql) {
    httplib::Result r = http.Post("/", sql, "text/plain");
    if (!r) {
      failure = "ClickHouse at " + url + " unreachable: " + httplib::to_string(r.error());
      return std::vector<std::vector<std::string>>();
    }
    if (r->status != 200) {
      // The answer's text is cut to 300 bytes, enough to show the start of a database error
      // without flooding the output.
      failure = "ClickHouse answered " + std::to_string(r->status) + ": " + r->body.substr(0, 300);
      return std::vector<std::vector<std::string>>();
    }
    return Rows(r->body);
  };
  // The database name was checked as a plain name when the options were read. Every count is of
  // distinct event ids, so a batch stored twice before the table's merge counts once.
  const std::string events = database + ".events";
  Funnel f;
  const auto totals = query(
      "SELECT uniqExact(event_id), uniqExact(session_id), uniqExact(player_id),"
      " uniqExact(player_id, toDate(time)),"
      " uniqExactIf(event_id, kind = 'ad' AND action = 'show' AND ad_type = 'rewarded_video'),"
      " uniqExactIf(event_id, kind = 'ad' AND action = 'show' AND ad_type = 'interstitial')"
      " FROM " +
      events);
  // The totals come first and are tested at once, so an unreachable server costs one attempt
  // rather than one for each query.
  if (!failure.empty() || totals.empty() || totals[0].size() < 6) {
    out << (failure.empty() ? "ClickHouse gave no totals" : failure) << "\n";
    return 1;
  }
  f.events = Int(totals[0][0]);
  const int64_t sessions = Int(totals[0][1]);
  f.players = Int(totals[0][2]);
  f.playerDays = Int(totals[0][3]);
  f.rewardedShowsAll = Int(totals[0][4]);
  f.interstitialShowsAll = Int(totals[0][5]);
  // The kinds are filtered because "init" and "design" events carry level 0. Without the filter
  // they would make a row of zeros for level 0 and bring up the closing note about it in
  // PrintFunnel.
  for (const auto& r : query(
           "SELECT level,"
           " uniqExactIf(event_id, kind = 'level' AND result = 'start'),"
           " uniqExactIf(event_id, kind = 'level' AND result = 'won'),"
           " uniqExactIf(event_id, kind = 'level' AND result = 'lost'),"
           " uniqExactIf(event_id, kind = 'progression' AND status = 'complete'),"
           " uniqExactIf(event_id, kind = 'ad' AND action = 'show' AND ad_type = 'rewarded_video'),"
           " uniqExactIf(event_id, kind = 'ad' AND action = 'clicked' AND ad_type = "
           "'rewarded_video'),"
           " uniqExactIf(event_id, kind = 'ad' AND action = 'reward_received'),"
           " uniqExactIf(event_id, kind = 'ad' AND action = 'show' AND ad_type = 'interstitial'),"
           " uniqExactIf(event_id, kind = 'ad' AND action = 'clicked' AND ad_type = 'interstitial')"
           " FROM " +
           events +
           " WHERE kind IN ('level', 'progression', 'ad')"
           " GROUP BY level ORDER BY level")) {
    if (r.size() < 10) continue;
    LevelFunnel& row = f.levels[static_cast<int>(Int(r[0]))];
    // The order is that of the query's columns after the level: cell 0 takes column 1, cell 8
    // takes column 9. A new counter needs its place in both lists, and the size test above has to
    // grow with them.
    int* cells[] = {&row.started,
                    &row.won,
                    &row.lost,
                    &row.completes,
                    &row.rewardedShows,
                    &row.rewardedClicks,
                    &row.rewards,
                    &row.interstitialShows,
                    &row.interstitialClicks};
    for (size_t i = 0; i < std::size(cells); ++i) *cells[i] = static_cast<int>(Int(r[i + 1]));
  }
  // The inner query gives each player's first day and set of days, and the outer one groups the
  // players by that first day. This is the rule of CountDays in SQL, with install + 1 and install
  // + 7 in place of AddDays.
  for (const auto& r : query(
           "SELECT toString(install), count(), countIf(has(days, install + 1)),"
           " countIf(has(days, install + 7)) FROM (SELECT player_id, min(toDate(time)) AS install,"
           " groupUniqArray(toDate(time)) AS days FROM " +
           events + " GROUP BY player_id) GROUP BY install ORDER BY install")) {
    if (r.size() < 4) continue;
    f.retention[r[0]] = {static_cast<int>(Int(r[1])), static_cast<int>(Int(r[2])),
                         static_cast<int>(Int(r[3]))};
  }
  for (const auto& r : query("SELECT placement, uniqExact(event_id) FROM " + events +
                             " WHERE kind = 'ad' AND action = 'show' GROUP BY placement"
                             " ORDER BY placement")) {
    if (r.size() >= 2) f.placementShows[r[0]] = static_cast<int>(Int(r[1]));
  }
  // Sales reach the store as design events (ShopSaleDesignId); the skin and price are read back
  // here rather than in SQL, by the same rule that wrote them.
  for (const auto& r : query("SELECT design_id, uniqExact(event_id) FROM " + events +
                             " WHERE kind = 'design' AND substring(design_id, 1, 5) = 'shop_'"
                             " GROUP BY design_id ORDER BY design_id")) {
    std::string item;
    int64_t price = 0;
    // An id that begins like a sale but has no skin or no whole price is passed over, as are short
    // rows.
    if (r.size() < 2 || !ReadShopSaleDesignId(r[0], item, price)) continue;
    SkinSales& sales = f.sales[item];
    const int64_t sold = Int(r[1]);
    // Added up, because a skin sold at two prices has two design ids. Two sales at 100 and one at
    // 150 come as two rows and give 3 sold for 350 coins.
    sales.sold += static_cast<int>(sold);
    sales.coins += price * sold;
  }
  // One failed query is enough to withhold the whole report, so missing rows are not taken for
  // zeros.
  if (!failure.empty()) {
    out << failure << "\n";
    return 1;
  }
  out << "analytics: " << url << " database " << database << "\n";
  f.sessionCount = sessions;
  PrintFunnel(f, out);
  return 0;
}

}  // namespace lipchain
