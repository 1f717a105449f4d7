// Headless runs that press a rewarded-ad button: what the player would see and be paid under each
// behaviour of the test ad service, through the whole game (launch scene, services, play scene).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/options.h"
#include "platform/log.h"

namespace lipchain {
namespace {

std::string RunWithAds(const std::string& ads, const std::string& dataDir) {
  std::string error;
  const std::optional<Options> options =
      ParseOptions({"--headless", "--ads", ads, "--frames", "480", "--press-rewarded", "100",
                    "--data-dir", dataDir, "--assets", LIPCHAIN_ASSET_DIR, "--seed", "1"},
                   error);
  EXPECT_TRUE(options) << error;
  std::ostringstream out;
  lp::Debug::SetStderrEnabled(false);
  EXPECT_EQ(RunHeadless(*options, out), 0);
  lp::Debug::SetStderrEnabled(true);
  return out.str();
}

TEST(HeadlessAds, ARewardedButtonPaysOnlyWhenAnAdIsWatched) {
  struct Case {
    const char* ads;
    const char* toasts;
    const char* rewards;
  };
  const Case cases[] = {{"nofill", "no-ads toasts 1", "rewards paid 0"},
                        {"fail-show", "no-ads toasts 1", "rewards paid 0"},
                        {"off", "no-ads toasts 1", "rewards paid 0"},
                        {"fill", "no-ads toasts 0", "rewards paid 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ads);
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("lipchain_headless_ads_" + std::string(c.ads)))
            .string();
    std::filesystem::remove_all(dir);
    const std::string out = RunWithAds(c.ads, dir);
    EXPECT_NE(out.find("frame 100: rewarded-ad button pressed"), std::string::npos) << out;
    EXPECT_NE(out.find(c.toasts), std::string::npos) << out;
    EXPECT_NE(out.find(c.rewards), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(dir + "/analytics.jsonl"));
    std::filesystem::remove_all(dir);
  }
}

// Interstitials come only at natural breaks: with the test ad service filling every request, six
// levels played by the bot show their ads, and none between a run's start and its finale's
// hand-over to the result screens.
TEST(HeadlessAds, NoAdBreaksIntoARunOrAFinale) {
  for (const char* bot : {"good", "careless"}) {
    SCOPED_TRACE(bot);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lipchain_headless_breaks_" + std::string(bot));
    std::filesystem::remove_all(dir);
    std::string error;
    const std::optional<Options> options = ParseOptions(
        {"--headless", "--autoplay", bot, "--levels", "6", "--frames", "60000", "--ads", "fill",
         "--data-dir", dir.string(), "--assets", LIPCHAIN_ASSET_DIR, "--seed", "1"},
        error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out;
    lp::Debug::SetStderrEnabled(false);
    EXPECT_EQ(RunHeadless(*options, out), 0);
    lp::Debug::SetStderrEnabled(true);
    std::filesystem::remove_all(dir);

    std::istringstream lines(out.str());
    std::string line;
    long runFrom = -1;  // the frame the current run began, until its finale hands over
    int ads = 0, levels = 0;
    while (std::getline(lines, line)) {
      long frame = 0;
      char what[64] = {};
      if (std::sscanf(line.c_str(), "frame %ld: %63[^\n]", &frame, what) != 2) {
        levels += line.rfind("level ", 0) == 0 && line.find(": result ") != std::string::npos;
        continue;
      }
      const std::string event = what;
      if (event == "phase Play") runFrom = frame;
      if (event.rfind("finale ", 0) == 0) runFrom = -1;
      if (event.rfind("ad ", 0) != 0) continue;
      ++ads;
      EXPECT_EQ(runFrom, -1) << line << ": in the run or the finale begun at frame " << runFrom;
      EXPECT_EQ(event.find("(phase Play)"), std::string::npos) << line;
    }
    EXPECT_EQ(levels, 6) << out.str();
    EXPECT_GT(ads, 0) << out.str();
  }
}

TEST(HeadlessAds, AdOptionsOutsideTheirChoicesAreRefused) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--ads", "sometimes"},
                                               {"--region", "mars"},
                                               {"--consent", "maybe"},
                                               {"--press-rewarded", "0"},
                                               {"--ads"}}) {
    std::string error;
    EXPECT_FALSE(ParseOptions(args, error)) << args[0];
    EXPECT_NE(error.find(args[0]), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace lipchain
