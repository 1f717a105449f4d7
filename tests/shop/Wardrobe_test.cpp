// The shop's data file and the stored skins: what a broken or tampered entry becomes, and that a
// purchase moves coins and the skin together or not at all.
#include "shop/Wardrobe.h"

#include <gtest/gtest.h>

#include <string>

#include "core/G.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "support/refusing_prefs.h"
#include "vocab/GameKeys.h"

namespace {

// The prices are chosen against the 100 coins most purchase tests give: mint (60) and berry (50)
// can each be paid, crown (900) cannot. The plain looks are not listed, since the catalog adds
// them itself.
constexpr const char* kShop = R"({"skins":[
  {"id":"mint","name":"Mint","kind":"runner","price":60,"colors":{"runner":[0.2,0.8,0.6]}},
  {"id":"berry","kind":"lips","price":50},
  {"id":"crown","kind":"runner","price":900}
]})";

// Tests the wardrobe without an engine: an in-memory store and analytics stand behind the global
// Prefs and Analytics, and G::dc starts empty.
class WardrobeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lp::Debug::SetStderrEnabled(false);
    lp::Prefs::SetBackend(&prefs_);
    lp::Analytics::SetService(&analytics_);
    G::dc.items.Clear();
  }
  // The store and the analytics are members registered by address, so they are taken out here,
  // before the fixture is destroyed.
  void TearDown() override {
    lp::Analytics::SetService(nullptr);
    lp::Prefs::SetBackend(nullptr);
    G::dc.items.Clear();
    lp::Debug::SetStderrEnabled(true);
  }
  // Adds the coins in memory and saves them, so that G::dc and the store agree when the test
  // begins. It adds to what is there and does not set a total.
  void GiveMoney(int32_t amount) {
    G::dc.AddMoney(amount);
    ASSERT_TRUE(G::dc.Save());
  }

  lp::MemoryPrefs prefs_;
  lp::MemoryAnalytics analytics_;
  SkinCatalog catalog_ = SkinCatalog::Parse(kShop, "test");
};

TEST(SkinCatalogTest, BrokenEntriesAreNotSoldAndThePlainLooksStayFree) {
  lp::Debug::SetStderrEnabled(false);
  struct Case {
    const char* entry;
    const char* logged;
  };
  // Each entry breaks one rule and is paired with a piece of the message it must cause. The price
  // 99999999999 does not fit in 32 bits, so it must be refused by range and not cut down to some
  // other price.
  const Case cases[] = {
      {R"({"id":"neg","kind":"runner","price":-100})", "price -100 is outside"},
      {R"({"id":"huge","kind":"runner","price":99999999999})", "price 99999999999 is outside"},
      {R"({"id":"text","kind":"runner","price":"10"})", "\"price\" must be a whole number"},
      {R"({"id":"Bad Id!","kind":"runner","price":10})", "\"id\" must be"},
      {R"({"id":"hat","kind":"shoes","price":10})", "\"kind\" must be"},
      {R"({"id":"red","kind":"lips","price":10,"colors":{"lip_red":[2,0,0]}})", "colour of"},
      {R"({"id":"odd","kind":"lips","price":10,"parts":[{"anchor":3}]})", "each part needs"},
      {R"(17)", "not an object"},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so an earlier case's message cannot satisfy this one.
    lp::LogCapture log;
    const std::string text = std::string(R"({"skins":[)") + c.entry + "]}";
    const SkinCatalog catalog = SkinCatalog::Parse(text, "tampered");
    EXPECT_EQ(catalog.Skins().size(), 2u) << c.entry;  // the two plain looks only
    EXPECT_TRUE(log.Contains(c.logged)) << c.entry;
  }
  // The plain look is free whatever the file asks; a second entry of one id is refused.
  const SkinCatalog catalog = SkinCatalog::Parse(
      R"({"skins":[{"id":"classic","kind":"runner","price":500},
                   {"id":"mint","kind":"runner","price":5},{"id":"mint","kind":"lips","price":1}]})",
      "file");
  ASSERT_NE(catalog.Find("classic"), nullptr);
  EXPECT_EQ(catalog.Find("classic")->price, 0);
  ASSERT_NE(catalog.Find("mint"), nullptr);
  // Runner is the kind of the first "mint", so the later entry did not overwrite it.
  EXPECT_EQ(catalog.Find("mint")->kind, SkinKind::Runner);
  // Not JSON at all: the shop still opens with the plain looks.
  lp::LogCapture log;
  EXPECT_EQ(SkinCatalog::Parse("{nope", "file").Skins().size(), 2u);
  // One error for the whole file, not one for each thing missing from it.
  EXPECT_EQ(log.Errors().size(), 1u);
  lp::Debug::SetStderrEnabled(true);
}

TEST_F(WardrobeTest, ATamperedStoreFallsBackToThePlainLookAndKeepsTheMoney) {
  struct Case {
    const char* owned;     // null: key absent
    const char* equipped;  // null: key absent
    const char* runnerWorn;
    const char* lipsWorn;
    bool ownsMint;
    const char* logged;
  };
  // In the first row "ghost" and 7 are the two bad entries, and mint stays owned beside them. In
  // the third both worn skins fail, ghost as unknown and mint as a runner's skin put on the lips,
  // so both kinds fall back. In the fifth the list is never closed, so nothing in it counts as
  // owned and mint cannot be worn either.
  const Case cases[] = {
      {R"(["mint","ghost",7])", R"({"runner":"mint"})", "mint", "classic_lips", true,
       "2 entries are no skin of the shop"},
      {R"(["mint"])", R"({"runner":"crown"})", "classic", "classic_lips", true, "is not owned"},
      {R"(["mint"])", R"({"runner":"ghost","lips":"mint"})", "classic", "classic_lips", true,
       "is no skin of the shop"},
      {R"(["mint","berry"])", R"({"lips":"mint"})", "classic", "classic_lips", true,
       "is not a skin of this kind"},
      {"[\"mint\"", R"({"runner":"mint"})", "classic", "classic_lips", false,
       "the money is untouched"},
      {R"({"mint":1})", nullptr, "classic", "classic_lips", false, "not a list of skin ids"},
      {R"(["berry"])", "garbage", "classic", "classic_lips", false, "not a record of worn skins"},
  };
  for (const Case& c : cases) {
    prefs_.DeleteAll();
    // The money in memory must be cleared along with the store, or GiveMoney would add to the last
    // case's coins and the second case would have 240.
    G::dc.items.Clear();
    GiveMoney(120);
    // Written before the Wardrobe is made, because it reads its entries when constructed.
    if (c.owned) prefs_.SetString(Wardrobe::kOwnedKey, c.owned);
    if (c.equipped) prefs_.SetString(Wardrobe::kEquippedKey, c.equipped);
    // Opened after GiveMoney, so it holds only what reading the wardrobe logs.
    lp::LogCapture log;
    const Wardrobe wardrobe(catalog_);
    EXPECT_EQ(wardrobe.Equipped(SkinKind::Runner), c.runnerWorn) << c.owned;
    EXPECT_EQ(wardrobe.Equipped(SkinKind::Lips), c.lipsWorn) << c.owned;
    EXPECT_EQ(wardrobe.Owns("mint"), c.ownsMint) << c.owned;
    EXPECT_TRUE(wardrobe.Owns("classic"));
    EXPECT_TRUE(log.Contains(c.logged)) << c.owned;
    EXPECT_EQ(G::dc.GetMoney(), 120) << c.owned;
    // The stored record is checked as well as the money in memory: a broken skin entry must not
    // lead to the coins being rewritten.
    EXPECT_EQ(prefs_.GetString(GameKeys::DATA_CENTER), R"({"keys":["Money"],"values":[120]})");
  }
}

// A tampered list of thousands of unknown ids is told in one short line naming the first few.
TEST_F(WardrobeTest, ThousandsOfUnknownOwnedIdsAreToldInOneShortLine) {
  std::string list = "[\"mint\"";
  for (int i = 0; i < 5000; ++i) list += ",\"ghost" + std::to_string(i) + "\"";
  // The closing bracket makes the list valid JSON, so this tests unknown ids and not an unreadable
  // entry.
  prefs_.SetString(Wardrobe::kOwnedKey, list + "]");
  lp::LogCapture log;
  const Wardrobe wardrobe(catalog_);
  EXPECT_TRUE(wardrobe.Owns("mint"));
  const std::vector<std::string> errors = log.Errors();
  // One error for 5000 bad entries: the ids are counted and only the first three named, which
  // keeps the line under 200 characters.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("5000 entries are no skin of the shop (ghost0, ghost1, ghost2, ...)"),
            std::string::npos)
      << errors[0];
  EXPECT_LT(errors[0].size(), 200u);
}

TEST_F(WardrobeTest, AnUnreadableEntryIsKeptAsideBeforeAPurchaseWritesItAnew) {
  GiveMoney(100);
  prefs_.SetString(Wardrobe::kOwnedKey, "[\"mint\",");
  Wardrobe wardrobe(catalog_);
  // The copy exists as soon as the entry has been read, before any purchase.
  EXPECT_EQ(prefs_.GetString(std::string(Wardrobe::kOwnedKey) + Wardrobe::kUnreadableSuffix),
            "[\"mint\",");
  // Buying writes the owned list anew, which would destroy the unreadable text if it were kept
  // nowhere else. The copy must come through this unchanged.
  ASSERT_EQ(wardrobe.Buy("berry"), PurchaseResult::Bought);
  EXPECT_EQ(prefs_.GetString(std::string(Wardrobe::kOwnedKey) + Wardrobe::kUnreadableSuffix),
            "[\"mint\",");
}

TEST_F(WardrobeTest, APurchaseTakesTheCoinsAndGrantsTheSkinInOneSave) {
  GiveMoney(100);
  Wardrobe wardrobe(catalog_);
  // Taken after GiveMoney's own save, so the difference of one is the purchase alone. Two saves
  // would leave a moment with the coins gone and no skin.
  const int savesBefore = prefs_.SaveCount();
  ASSERT_EQ(wardrobe.Buy("mint"), PurchaseResult::Bought);
  EXPECT_EQ(prefs_.SaveCount(), savesBefore + 1);
  // 100 - 60 = 40.
  EXPECT_EQ(G::dc.GetMoney(), 40);
  EXPECT_EQ(prefs_.GetString(GameKeys::DATA_CENTER), R"({"keys":["Money"],"values":[40]})");
  // A new Wardrobe reads the store, so this shows that the skin was saved and not only remembered
  // by the object that bought it.
  EXPECT_EQ(Wardrobe(catalog_).Owns("mint"), true);
  ASSERT_EQ(analytics_.purchases.size(), 1u);
  // The sale carries the id, the price and the coins left after paying.
  EXPECT_EQ(analytics_.purchases[0], (lp::MemoryAnalytics::Sale{"mint", 60, 40}));

  // Nothing else moves a coin: owned already, too dear, unknown.
  EXPECT_EQ(wardrobe.Buy("mint"), PurchaseResult::AlreadyOwned);
  // 900 against the 40 coins left.
  EXPECT_EQ(wardrobe.Buy("crown"), PurchaseResult::TooExpensive);
  EXPECT_EQ(wardrobe.Buy("ghost"), PurchaseResult::UnknownSkin);
  EXPECT_EQ(G::dc.GetMoney(), 40);
  EXPECT_FALSE(wardrobe.Owns("crown"));
  // The three refusals reported no sale.
  EXPECT_EQ(analytics_.purchases.size(), 1u);

  // Worn from the next run on, by a wardrobe read from the store.
  ASSERT_EQ(wardrobe.Equip("mint"), EquipResult::Equipped);
  EXPECT_EQ(wardrobe.Equip("crown"), EquipResult::NotOwned);
  EXPECT_EQ(Wardrobe(catalog_).Equipped(SkinKind::Runner), "mint");
}

TEST_F(WardrobeTest, APurchaseTheStoreCannotSaveChangesNothing) {
  GiveMoney(100);
  prefs_.SetString(Wardrobe::kOwnedKey, R"(["berry"])");
  lp::test::RefusingPrefs refusing;
  // The copy is made after the money and the owned list are in place, so the refusing store starts
  // with both and fails only when asked to save.
  refusing.mem = prefs_;
  lp::Prefs::SetBackend(&refusing);
  Wardrobe wardrobe(catalog_);
  EXPECT_EQ(wardrobe.Buy("mint"), PurchaseResult::NotSaved);
  // The coins must come back in memory too, or the player would see them spent until the next
  // start.
  EXPECT_EQ(G::dc.GetMoney(), 100);
  EXPECT_FALSE(wardrobe.Owns("mint"));
  EXPECT_EQ(refusing.mem.GetString(GameKeys::DATA_CENTER), R"({"keys":["Money"],"values":[100]})");
  EXPECT_EQ(refusing.mem.GetString(Wardrobe::kOwnedKey), R"(["berry"])");
  EXPECT_TRUE(analytics_.purchases.empty());
  // Wearing a skin follows the same rule as buying: if the save fails, the old look stays worn and
  // no key is left behind.
  EXPECT_EQ(wardrobe.Equip("berry"), EquipResult::NotSaved);
  EXPECT_EQ(wardrobe.Equipped(SkinKind::Lips), "classic_lips");
  EXPECT_FALSE(refusing.mem.HasKey(Wardrobe::kEquippedKey));

  // A record that was not even text (kept aside by the money's own load) is put back as it was.
  refusing.mem.SetInt(GameKeys::DATA_CENTER, 7);
  EXPECT_EQ(wardrobe.Buy("mint"), PurchaseResult::NotSaved);
  EXPECT_EQ(refusing.mem.GetInt(GameKeys::DATA_CENTER), 7);
  EXPECT_EQ(G::dc.GetMoney(), 100);
}

}  // namespace
