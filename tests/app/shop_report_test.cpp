// Purchases in the analytics event log and what the report makes of them: what sells.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/analytics/event_log.h"
#include "app/analytics/funnel_report.h"

namespace lipchain {
namespace {

TEST(ShopReport, PurchasesAreEventsOfTheirOwnKindCountedBySkin) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lipchain_shop_report_" + std::to_string(::getpid()) + ".jsonl"))
                               .string();
  std::filesystem::remove(path);
  {
    EventLog log(path);
    log.Purchase("mint", 60, 40);
    log.Purchase("berry", 50, 90);
    log.Purchase("mint", 60, 10);
  }
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find(R"("kind":"purchase","item":"mint","price":60,"money_after":40)"),
            std::string::npos)
      << text.str();
  // A tampered line keeps its sale but adds no coins it does not state as a number.
  text << R"({"session":"x","kind":"purchase","item":"berry","price":"lots"})"
       << "\n";
  const Funnel f = ReadFunnel(text);
  EXPECT_EQ(f.events, 4);
  ASSERT_EQ(f.sales.size(), 2u);
  EXPECT_EQ(f.sales.at("mint").sold, 2);
  EXPECT_EQ(f.sales.at("mint").coins, 120);
  EXPECT_EQ(f.sales.at("berry").sold, 2);
  EXPECT_EQ(f.sales.at("berry").coins, 50);
  EXPECT_TRUE(f.levels.empty()) << "a purchase is no level event";
  std::ostringstream out;
  PrintFunnel(f, out);
  EXPECT_NE(out.str().find("shop sales by skin"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("mint                         2       120"), std::string::npos)
      << out.str();
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace lipchain
