// The shop from the command line: the good bot earns coins, the cheapest skin is bought and worn
// with --shop, and the bot plays on in it.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "app/headless.h"
#include "app/options.h"
#include "app/shop_command.h"
#include "platform/log.h"
#include "support/scratch_dir.h"

namespace {

// Options shared by the shop commands and the bot's runs. The fixed seed makes runs repeatable,
// and passing the same dataDir to each call is what carries coins, skins and the level from one to
// the next.
lipchain::Options Base(const std::string& dataDir) {
  lipchain::Options options;
  options.assetDir = LIPCHAIN_ASSET_DIR;
  options.dataDir = dataDir;
  options.seed = 1;
  options.seedGiven = true;
  options.ads = "off";
  return options;
}

// A wrong exit code is recorded without stopping the test, so the caller still gets the output to
// check.
std::string Shop(const std::string& dataDir, std::vector<std::string> commands, int expected) {
  lipchain::Options options = Base(dataDir);
  options.shop = std::move(commands);
  std::ostringstream out;
  EXPECT_EQ(lipchain::RunShopCommands(options, out), expected) << out.str();
  return out.str();
}

std::string Play(const std::string& dataDir, int levels) {
  lipchain::Options options = Base(dataDir);
  options.headless = true;
  options.autoplay = "good";
  options.take = "reward";
  options.levels = levels;
  options.frames = 200000;
  std::ostringstream out;
  EXPECT_EQ(lipchain::RunHeadless(options, out), 0);
  return out.str();
}

// The id and price of the cheapest skin not owned yet, from the lines of `--shop list`.
std::pair<std::string, int> CheapestUnowned(const std::string& list) {
  std::istringstream lines(list);
  std::string line, best;
  // Starts above real prices so that the first unowned skin wins. If all are owned, the id stays
  // empty, which the caller must check before using the price.
  int bestPrice = INT_MAX;
  while (std::getline(lines, line)) {
    char id[64];
    int price = 0;
    char owned[8];
    // The widths 63 and 7 leave room for the terminating null in each buffer. Lines of another
    // shape, such as "money 0", convert fewer than three fields and are skipped; "skin classic
    // price 0 owned yes" converts all three but fails the "no" test. On equal prices the earlier
    // line stays.
    if (std::sscanf(line.c_str(), "skin %63s price %d owned %7s", id, &price, owned) == 3 &&
        std::string(owned) == "no" && price < bestPrice) {
      best = id;
      bestPrice = price;
    }
  }
  return {best, bestPrice};
}

TEST(ShopHeadless, TheGoodBotBuysTheCheapestSkinAndPlaysOnInIt) {
  const lp::test::ScratchDir scratch("shopbot");
  ASSERT_TRUE(scratch.Made());
  lp::Debug::SetStderrEnabled(false);
  const std::string fresh = Shop(scratch.Path(), {"list"}, 0);
  EXPECT_NE(fresh.find("skin classic price 0 owned yes equipped yes"), std::string::npos) << fresh;
  EXPECT_NE(fresh.find("money 0"), std::string::npos) << fresh;
  const auto [id, price] = CheapestUnowned(fresh);
  ASSERT_FALSE(id.empty()) << fresh;
  // With no money yet, the purchase must be refused with exit code 1.
  EXPECT_NE(Shop(scratch.Path(), {"buy:" + id}, 1).find("not enough money"), std::string::npos);

  const std::string played = Play(scratch.Path(), 12);
  EXPECT_EQ(played.find("result fail"), std::string::npos) << played;
  // Commands run in order, so the closing list shows the state after buying and equipping.
  const std::string bought = Shop(scratch.Path(), {"buy:" + id, "equip:" + id, "list"}, 0);
  EXPECT_NE(bought.find("buy " + id + ": bought (price " + std::to_string(price)),
            std::string::npos)
      << bought;
  EXPECT_NE(
      bought.find("skin " + id + " price " + std::to_string(price) + " owned yes equipped yes"),
      std::string::npos)
      << bought;

  // Capturing starts after the purchase, so the quoted id can only come from the second run.
  lp::LogCapture log;
  const std::string after = Play(scratch.Path(), 2);
  // Twelve levels were played before, so this run's first is level 13.
  EXPECT_NE(after.find("level 13: result win"), std::string::npos) << after;
  EXPECT_TRUE(log.Contains("'" + id + "'")) << "the run does not wear " << id;
  lp::Debug::SetStderrEnabled(true);
}

}  // namespace
