// Purchases in the analytics event log and what the report makes of them: what sells.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/analytics/event_log.h"
#include "app/analytics/funnel_report.h"
#include "collector/validate.h"

namespace lipchain {
namespace {

TEST(ShopReport, PurchasesAreEventsOfTheirOwnKindCountedBySkin) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("lipchain_shop_report_" + std::to_string(::getpid()) + ".jsonl"))
                               .string();
  std::filesystem::remove(path);
  std::vector<nlohmann::json> uploaded;
  {
    EventLog log(path);
    log.SetForward([&uploaded](const std::string&, const std::string& json) {
      uploaded.push_back(nlohmann::json::parse(json));
    });
    log.Purchase("mint", 60, 40);
    log.Purchase("berry", 50, 90);
    log.Purchase("mint", 60, 10);
  }
  // The upload carries each sale in a kind the collector takes.
  ASSERT_EQ(uploaded.size(), 3u);
  EXPECT_EQ(uploaded[0]["kind"], "design");
  EXPECT_EQ(uploaded[0]["eventId"], "shop_mint_60");
  const nlohmann::json batch = {{"player_id", std::string(32, 'a')}, {"events", uploaded}};
  const collector::BatchCheck check =
      collector::CheckBatch(batch.dump(), uploaded[0]["time_ms"].get<int64_t>());
  EXPECT_TRUE(check.ok) << check.reason;
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const nlohmann::json first = nlohmann::json::parse(text.str().substr(0, text.str().find('\n')));
  EXPECT_EQ(first["kind"], "purchase");
  EXPECT_EQ(first["item"], "mint");
  EXPECT_EQ(first["price"], 60);
  EXPECT_EQ(first["money_after"], 40);
  // The sale the log shows and the one the store counts are one event.
  EXPECT_EQ(first["event_id"], uploaded[0]["event_id"]);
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

// The ClickHouse report reads the skin and price back out of the sale's design id.
TEST(ShopReport, ASaleDesignIdReadsBackAsItsSkinAndPrice) {
  for (const auto& [item, price] : std::vector<std::pair<std::string, int64_t>>{
           {"mint", 60}, {"lips_tophat", 500}, {"gold_lips", 0}, {"x_1", 7}}) {
    std::string readItem;
    int64_t readPrice = -1;
    ASSERT_TRUE(ReadShopSaleDesignId(ShopSaleDesignId(item, price), readItem, readPrice)) << item;
    EXPECT_EQ(readItem, item);
    EXPECT_EQ(readPrice, price);
  }
  for (const char* other : {"shop_", "shop__60", "shop_mint", "shop_mint_", "shop_mint_-5",
                            "shop_mint_6x", "unlock_mint_60", "Shop_mint_60"}) {
    std::string item;
    int64_t price = 0;
    EXPECT_FALSE(ReadShopSaleDesignId(other, item, price)) << other;
  }
}

}  // namespace
}  // namespace lipchain
