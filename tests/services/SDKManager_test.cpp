// SDKManager: the consent paths, the ad service's start-up and the analytics build texts.
#include "services/SDKManager.h"

#include <gtest/gtest.h>

#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/resources.h"
#include "services/AdKeys.h"
#include "support/engine_fixture.h"
#include "support/fake_ad_service.h"

namespace {

// Runs SDKManager against a fake ad service and in-memory analytics, with the shipped assets in
// place of the test ones, so that AdKeys::Load finds the real configuration.
class SDKManagerTest : public lp::test::EngineFixture {
 protected:
  SDKManagerTest() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    lp::Ads::SetService(&ads);
    lp::Analytics::SetService(&analytics);
  }
  ~SDKManagerTest() override {
    // Both services are members of this fixture and are registered by address, so they are taken
    // out before the members are destroyed.
    lp::Ads::SetService(nullptr);
    lp::Analytics::SetService(nullptr);
    // The version is shared by the whole process and one test changes it; later tests must find
    // the built one again.
    lp::Application::SetVersion(LIPCHAIN_VERSION);
  }
  lp::test::FakeAdService ads;
  lp::MemoryAnalytics analytics;
};

TEST_F(SDKManagerTest, OnlyAnEuUserWithoutRecordedConsentSeesTheAuthorisationScreen) {
  struct Case {
    const char* name;
    int location;
    int consent;
    bool shows;
  };
  const Case cases[] = {
      {"EU, consent unknown", lp::AdConsent::LOCATION_IN_EU, lp::AdConsent::LEVEL_UNKNOWN, true},
      {"EU, accepted", lp::AdConsent::LOCATION_IN_EU, lp::AdConsent::LEVEL_PERSONALIZED, false},
      {"EU, declined", lp::AdConsent::LOCATION_IN_EU, lp::AdConsent::LEVEL_NON_PERSONALIZED, false},
      {"outside the EU", lp::AdConsent::LOCATION_NOT_EU, lp::AdConsent::LEVEL_UNKNOWN, false},
      {"location unknown", lp::AdConsent::LOCATION_UNKNOWN, lp::AdConsent::LEVEL_UNKNOWN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake adds up its calls, so without this an earlier case's screen would be counted again.
    ads.ClearCalls();
    // Set before the request, so the level is right whether it is read at the request or at the
    // answer.
    ads.consentLevel = c.consent;
    // GetGDPR only asks for the location and leaves a listener; the choice falls when the test
    // calls didGetUserLocation on it.
    SDKManager::GetGDPR();
    ASSERT_NE(ads.locationListener, nullptr);
    EXPECT_EQ(ads.CountOf("show authorization"), 0u);  // only once the answer comes
    ads.locationListener->didGetUserLocation(c.location);
    EXPECT_EQ(ads.CountOf("show authorization"), c.shows ? 1u : 0u);
  }
}

TEST_F(SDKManagerTest, TheServiceStartsWithTheConfiguredKeysWithoutWaitingForTheDialog) {
  const AdKeys keys = AdKeys::Load();
  SDKManager::AdSdkInit();
  // The whole list is compared, which fixes the order of the two calls and allows no third.
  EXPECT_EQ(ads.Calls(),
            (std::vector<std::string>{"show consent dialog",
                                      "initialize " + keys.appId + " " + keys.appKey}));
  EXPECT_NE(ads.dismissListener, nullptr);  // never called: the start did not wait for it
  // Neither the app id nor the key may reach the log in full.
  EXPECT_EQ(log().Count(keys.appId), 0u);
  EXPECT_EQ(log().Count(keys.appKey), 0u);
}

// Every entry becomes the version followed by "(1)", so "2.0" gives "2.0(1)" even where the entry
// was empty. The list keeps its length: an empty one gets no entry, yet analytics still starts.
TEST_F(SDKManagerTest, TheBuildTextReplacesEveryEntryAndThenTheServiceStarts) {
  struct Case {
    const char* version;
    std::vector<std::string> before;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"2.0", {"old", ""}, {"2.0(1)", "2.0(1)"}},
      {"1.4", {"x"}, {"1.4(1)"}},
      {"1.4", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    lp::Application::SetVersion(c.version);
    analytics.settings.build = c.before;
    // Reset for each case, so the 1 expected below means one start per call.
    analytics.initializeCount = 0;
    SDKManager::AnalyticsInit();
    EXPECT_EQ(analytics.settings.build, c.after);
    EXPECT_EQ(analytics.initializeCount, 1);
  }
}

TEST_F(SDKManagerTest, MalformedAdKeysAreReportedAndLeftEmptyOrUsedAsGiven) {
  struct Case {
    const char* text;
    bool appIdKept;
    size_t errors;
  };
  // Text that is no JSON object costs one error and leaves the id empty. An id of the wrong form,
  // such as "Zzz", is still used and counts as no error.
  const Case cases[] = {
      {"not json", false, 1},
      {"[1, 2]", false, 1},
      {R"({"appId": 5})", false, 4},  // a number, and three fields missing
      {R"({"appId": "Zzz", "appKey": "k3e9b1d74c0a5f28e6b3d91c7a4f0e25b",
           "rewardedPlacementId": "r8c1e5a7f3b90d", "interstitialPlacementId": "i2d6f0b4a8e71c"})",
       true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log().Clear();
    const AdKeys keys = AdKeys::Parse(c.text, "config/ad_keys");
    EXPECT_EQ(!keys.appId.empty(), c.appIdKept);
    EXPECT_EQ(log().Errors().size(), c.errors);
  }
  // The log was last cleared before the final case, so this message is about "Zzz".
  EXPECT_TRUE(log().Contains("'appId' (…(3)) is not a letter and 13"));  // named, masked
}

}  // namespace
