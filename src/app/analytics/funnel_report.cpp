#include "app/analytics/funnel_report.h"

#include <charconv>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>

namespace lipchain {

namespace {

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
  return ec == std::errc() && ptr == end && !text.empty() ? level : -1;
}

void Count(Funnel& f, const nlohmann::json& e) {
  const std::string kind = Text(e, "kind");
  if (kind == "progression") {
    LevelFunnel& row = f.levels[LevelOf(Text(e, "progression"))];
    const std::string status = Text(e, "status");
    if (status == "start") ++row.starts;
    if (status == "complete") ++row.completes;
    if (status == "fail") ++row.fails;
  } else if (kind == "ad") {
    LevelFunnel& row = f.levels[LevelOf(Text(e, "adNetwork"))];
    const std::string action = Text(e, "action");
    const bool rewarded = Text(e, "adType") == "rewarded_video";
    if (action == "show") {
      ++(rewarded ? row.rewardedShows : row.interstitialShows);
      ++f.placementShows[Text(e, "placement")];
    }
    if (action == "clicked") ++(rewarded ? row.rewardedClicks : row.interstitialClicks);
    if (action == "reward_received") ++row.rewards;
  } else if (kind == "purchase") {
    SkinSales& sales = f.sales[Text(e, "item")];
    ++sales.sold;
    const auto price = e.find("price");
    if (price != e.end() && price->is_number_integer()) sales.coins += price->get<int64_t>();
  }
}

}  // namespace

Funnel ReadFunnel(std::istream& lines) {
  Funnel f;
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.is_object() || Text(e, "kind").empty()) {
      ++f.malformed;
      continue;
    }
    ++f.events;
    ++f.sessions[Text(e, "session")];
    Count(f, e);
  }
  return f;
}

void PrintFunnel(const Funnel& f, std::ostream& out) {
  out << f.events << " events in " << f.sessions.size() << " sessions";
  if (f.malformed) out << " (" << f.malformed << " unreadable lines skipped)";
  out << "\n\n";
  const char* heads[] = {"level",     "starts",  "completes", "fails",     "rv shows",
                         "rv clicks", "rewards", "int shows", "int clicks"};
  for (const char* h : heads) out << std::setw(11) << h;
  out << "\n";
  LevelFunnel total;
  auto row = [&out](const std::string& label, const LevelFunnel& r) {
    out << std::setw(11) << label << std::setw(11) << r.starts << std::setw(11) << r.completes
        << std::setw(11) << r.fails << std::setw(11) << r.rewardedShows << std::setw(11)
        << r.rewardedClicks << std::setw(11) << r.rewards << std::setw(11) << r.interstitialShows
        << std::setw(11) << r.interstitialClicks << "\n";
  };
  for (const auto& [level, r] : f.levels) {
    row(level < 0 ? "?" : std::to_string(level), r);
    total.starts += r.starts;
    total.completes += r.completes;
    total.fails += r.fails;
    total.rewardedShows += r.rewardedShows;
    total.rewardedClicks += r.rewardedClicks;
    total.rewards += r.rewards;
    total.interstitialShows += r.interstitialShows;
    total.interstitialClicks += r.interstitialClicks;
  }
  row("all", total);
  if (total.rewardedShows > 0)
    out << "\nrewarded ads watched to the reward: " << std::fixed << std::setprecision(0)
        << 100.0 * total.rewards / total.rewardedShows << "%\n";
  if (!f.placementShows.empty()) {
    out << "\nad shows by placement\n";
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

int RunReport(const std::string& path, std::ostream& out) {
  std::ifstream in(path);
  if (!in) {
    out << "no analytics yet: " << path << " cannot be read\n";
    return 1;
  }
  out << "analytics: " << path << "\n";
  PrintFunnel(ReadFunnel(in), out);
  return 0;
}

}  // namespace lipchain
