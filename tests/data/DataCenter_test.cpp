// Save data: inventory arithmetic, the exact save record, loading it back, and what happens to
// malformed records and configuration tables (one error line, nothing lost, nothing stops).
#include "data/DataCenter.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "core/G.h"
#include "data/DataManager.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Returns the keys in the dictionary's own iteration order, so a test can check the order as well
// as the content.
std::vector<std::string> KeysOf(const ItemDictionary& items) {
  std::vector<std::string> keys;
  for (const auto& entry : items) keys.push_back(entry.first);
  return keys;
}

// gtest builds a new fixture for each test, so the preference store and dc_ start empty every
// time. SetUp points process-wide settings at this fixture, and TearDown has to undo each one.
class DataCenterTest : public testing::Test {
 protected:
  void SetUp() override {
    // The backend is a plain pointer to a fixture member. TearDown sets it back to null before
    // prefs_ is destroyed, otherwise it would dangle into the next test.
    lp::Prefs::SetBackend(&prefs_);
    // Read before the next line replaces it. TearDown puts this value back even if UseGameData has
    // moved the root again in between.
    previousRoot_ = lp::Resources::AssetRoot();
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    // Many tests provoke error lines on purpose. Muting stderr keeps the test output readable, and
    // LogCapture still receives the lines.
    lp::Debug::SetStderrEnabled(false);
  }
  void TearDown() override {
    lp::Debug::SetStderrEnabled(true);
    lp::Resources::SetAssetRoot(previousRoot_);
    lp::Prefs::SetBackend(nullptr);
  }
  // Points the asset root at a fresh folder holding only game_data.json with this text.
  void UseGameData(const std::string& text) {
    ASSERT_TRUE(scratch_.Made());
    lp::Resources::SetAssetRoot(scratch_.Path());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it. Opening it truncates, so a loop can call this repeatedly and each
    // table replaces the last.
    std::ofstream(scratch_.Path() + "/game_data.json") << text;
  }
  std::string Stored() const { return prefs_.GetString("data_center").value_or("<none>"); }

  lp::MemoryPrefs prefs_;
  DataCenter dc_;
  std::string previousRoot_;
  lp::test::ScratchDir scratch_{"data"};
};

TEST_F(DataCenterTest, FirstStartThenFirstPayment) {
  EXPECT_EQ(dc_.GetMoney(), 0);
  dc_.AddMoney(100);
  dc_.Save();
  EXPECT_EQ(Stored(), R"({"keys":["Money"],"values":[100]})");
  // A count of exactly 1 also shows that AddMoney changes memory only and that the flush comes
  // from Save.
  EXPECT_EQ(prefs_.SaveCount(), 1);  // flushed at once, not left to the next quit
}

TEST_F(DataCenterTest, RecordTextIsCompactKeysThenValues) {
  dc_.AddMoney(250);
  dc_.Save();
  EXPECT_EQ(Stored(), R"({"keys":["Money"],"values":[250]})");

  // An inventory with no items still writes a complete record with two empty arrays; the key is
  // not left absent.
  DataCenter empty;
  empty.Save();
  EXPECT_EQ(Stored(), R"({"keys":[],"values":[]})");
}

TEST_F(DataCenterTest, UseItemOnlyWhenThereIsEnough) {
  struct Case {
    int32_t have, use;
    bool ok;
    int32_t left;
  };
  // The test is have >= use, then have - use is stored. With 10 and -20 the check passes and 10 +
  // 20 leaves 30; with 50 and 50 equality is enough and leaves 0.
  const Case cases[] = {
      {30, 50, false, 30},         {50, 50, true, 0},
      {80, 50, true, 30},          {10, -20, true, 30},  // a negative use raises the amount
      {0, INT_MIN, true, INT_MIN},                       // 0 - INT_MIN wraps
  };
  for (const Case& c : cases) {
    // A new DataCenter per case keeps the amounts from adding up across the table.
    DataCenter dc;
    dc.AddMoney(c.have);
    EXPECT_EQ(dc.UseItem(G::MONEY, c.use), c.ok) << c.have << " use " << c.use;
    EXPECT_EQ(dc.GetMoney(), c.left) << c.have << " use " << c.use;
    EXPECT_TRUE(dc.items.Contains(G::MONEY));  // a spent-out key stays, with 0
  }
}

// Adding has no lower or upper limit: 1 - 3 leaves Gem at -2, and INT_MAX + 1 wraps to INT_MIN.
// Changing an existing key does not move it, so Gem stays ahead of Money in the saved text too.
TEST_F(DataCenterTest, AddItemWrapsAndKeepsFirstInsertionOrder) {
  dc_.AddItem("Gem", 1);
  dc_.AddMoney(INT_MAX);
  dc_.AddItem("Gem", -3);
  dc_.AddMoney(1);
  EXPECT_EQ(dc_.GetMoney(), INT_MIN);
  EXPECT_EQ(dc_.GetItemAmount("Gem"), -2);
  EXPECT_EQ(KeysOf(dc_.items), (std::vector<std::string>{"Gem", "Money"}));
  dc_.Save();
  EXPECT_EQ(Stored(), R"({"keys":["Gem","Money"],"values":[-2,-2147483648]})");
}

// An absent key counts as 0, so needing 1 fails and needing 0 passes. If any of these reads
// inserted the key, a zero entry would end up in the next saved record.
TEST_F(DataCenterTest, ReadingAnAbsentKeyDoesNotAddIt) {
  EXPECT_EQ(dc_.GetItemAmount("Key"), 0);
  EXPECT_FALSE(dc_.HasEnoughItems("Key", 1));
  EXPECT_TRUE(dc_.HasEnoughItems("Key", 0));
  EXPECT_FALSE(dc_.UseItem("Key", 1));
  EXPECT_TRUE(dc_.items.Empty());
}

TEST_F(DataCenterTest, MoneyHelpersGoThroughTheMoneyItem) {
  dc_.AddMoney(40);
  EXPECT_TRUE(dc_.HasEnoughMoney(40));
  EXPECT_FALSE(dc_.HasEnoughMoney(41));
  dc_.UseMoney(50);  // not enough: no change
  EXPECT_EQ(dc_.GetItemAmount("Money"), 40);
  dc_.UseMoney(15);
  EXPECT_EQ(dc_.GetMoney(), 25);
}

TEST_F(DataCenterTest, LoadRestoresTheStoredRecordInItsOrder) {
  // Star comes first here although memory holds Money already, so the order check fails if Load
  // merely updates existing entries.
  prefs_.SetString("data_center", R"({"keys":["Star","Money"],"values":[3,250]})");
  dc_.AddMoney(999);  // stale memory is replaced by the record
  dc_.Load();
  EXPECT_EQ(dc_.GetMoney(), 250);
  EXPECT_EQ(dc_.GetItemAmount("Star"), 3);
  EXPECT_EQ(KeysOf(dc_.items), (std::vector<std::string>{"Star", "Money"}));
}

TEST_F(DataCenterTest, LoadingTwiceMatchesTheStoredRecord) {
  dc_.AddMoney(70);
  dc_.Save();
  dc_.Load();
  dc_.Load();
  EXPECT_EQ(dc_.GetMoney(), 70);
  EXPECT_EQ(dc_.items.Size(), 1u);
  EXPECT_EQ(dc_.gd.levels.size(), 20u);  // the table is replaced, not appended to

  // A second DataCenter on the same store plays the part of a restarted game: whatever it holds
  // can only have come from the record.
  DataCenter freshProcess;
  freshProcess.Load();
  EXPECT_EQ(freshProcess.items, dc_.items);
}

TEST_F(DataCenterTest, NoRecordLeavesItemsAsTheyAre) {
  dc_.AddMoney(5);
  // Having no save yet is the normal first start, so neither load may log an error.
  lp::LogCapture capture;
  dc_.Load();
  EXPECT_EQ(dc_.GetMoney(), 5);
  prefs_.SetString("data_center", "");  // an empty text counts as no record
  dc_.Load();
  EXPECT_EQ(dc_.GetMoney(), 5);
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(DataCenterTest, ExtremeAmountsRoundTrip) {
  // These are the exact int32 limits. The values one step outside them, 2147483648 and
  // -2147483649, are refused in the malformed list below.
  prefs_.SetString("data_center", R"({"keys":["Money","Debt"],"values":[2147483647,-2147483648]})");
  dc_.Load();
  EXPECT_EQ(dc_.GetMoney(), INT_MAX);
  EXPECT_EQ(dc_.GetItemAmount("Debt"), INT_MIN);
}

TEST_F(DataCenterTest, MalformedRecordsKeepItemsAndTheStoredText) {
  // The cases go from broken syntax through wrong shapes and types to numbers outside int32, a
  // repeated key, and a key without a value. One bad entry rejects the whole record; nothing is
  // loaded in part.
  const char* records[] = {
      "not json",
      R"({"keys":["Money"],"values":[1])",  // cut short
      R"([1,2])",
      R"("text")",
      R"({})",
      R"({"values":[1]})",
      R"({"keys":["Money"]})",
      R"({"keys":"Money","values":[1]})",
      R"({"keys":["Money"],"values":{"Money":1}})",
      R"({"keys":[1],"values":[1]})",
      R"({"keys":["Money"],"values":[1.5]})",
      R"({"keys":["Money"],"values":["1"]})",
      R"({"keys":["Money"],"values":[null]})",
      R"({"keys":["Money"],"values":[2147483648]})",
      R"({"keys":["Money"],"values":[-2147483649]})",
      R"({"keys":["Money"],"values":[18446744073709551615]})",
      R"({"keys":["Money","Money"],"values":[1,2]})",
      R"({"keys":["Money","Gem"],"values":[1]})",
  };
  for (const char* record : records) {
    SCOPED_TRACE(record);
    // Clears the copy kept for the previous case. Otherwise kUnreadableKey would still hold the
    // earlier text and this record would be filed under a numbered key instead.
    prefs_.DeleteAll();
    DataCenter dc;
    dc.AddMoney(42);
    prefs_.SetString("data_center", record);
    lp::LogCapture capture;
    dc.Load();
    // Fatal on purpose, because Errors()[0] is read further down.
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(capture.Count("data_center"), 1u);
    EXPECT_EQ(dc.GetMoney(), 42);
    EXPECT_EQ(dc.items.Size(), 1u);
    EXPECT_EQ(Stored(), record);  // the player's record is not thrown away
    EXPECT_EQ(prefs_.GetString(DataCenter::kUnreadableKey), record);
    EXPECT_NE(capture.Errors()[0].find(DataCenter::kUnreadableKey), std::string::npos);
  }
}

TEST_F(DataCenterTest, UnreadableRecordIsCopiedBeforeTheNextPaymentOverwritesIt) {
  const std::string old = R"({"keys":["Money"],"values":[900])";  // cut short: 900 coins
  prefs_.SetString("data_center", old);
  dc_.Load();
  dc_.AddMoney(5);
  ASSERT_TRUE(dc_.Save());
  EXPECT_EQ(Stored(), R"({"keys":["Money"],"values":[5]})");
  EXPECT_EQ(prefs_.GetString("data_center_unreadable"), old) << "the 900 coins can be recovered";
  // One flush comes from Load storing the copy, the other from Save.
  EXPECT_GE(prefs_.SaveCount(), 2) << "the copy is on disk before the payment";

  // Every scene start loads again: the same unreadable text is kept once, a new one beside it.
  prefs_.SetString("data_center", old);
  dc_.Load();
  EXPECT_FALSE(prefs_.HasKey("data_center_unreadable_2"));
  // An integer under the key is unreadable as well. Its copy is kept as text, and since the first
  // slot holds a different text it goes to the key ending in _2.
  prefs_.SetInt("data_center", 250);
  dc_.Load();
  EXPECT_EQ(prefs_.GetString("data_center_unreadable_2"), "250");
}

TEST_F(DataCenterTest, RecordOfManyKeysLoadsInOrder) {
  // Quadratic loading made this take minutes; its cost is measured in prefs_bench.
  TransformDictionary many;
  for (int i = 0; i < 100000; ++i) {
    many.keys.push_back("item" + std::to_string(i));
    many.values.push_back(i);
  }
  prefs_.SetString("data_center", many.ToJson());
  dc_.Load();
  ASSERT_EQ(dc_.items.Size(), 100000u);
  EXPECT_EQ(dc_.GetItemAmount("item99999"), 99999);
  EXPECT_EQ(dc_.items.begin()->first, "item0");
  // Turning the items back into a record and comparing the text checks the order and value of all
  // 100000 entries at once.
  EXPECT_EQ(TransformDictionary(dc_.items).ToJson(), many.ToJson());
}

TEST_F(DataCenterTest, IntegerUnderTheRecordKeyIsMalformed) {
  prefs_.SetInt("data_center", 250);
  dc_.AddMoney(9);
  lp::LogCapture capture;
  dc_.Load();
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_TRUE(capture.Contains("data_center"));
  EXPECT_EQ(dc_.GetMoney(), 9);
  // The integer stays in place with its type, just as an unreadable text does.
  EXPECT_EQ(prefs_.GetInt("data_center"), 250);
}

TEST_F(DataCenterTest, ValuesPastTheLastKeyAreIgnored) {
  // Values pair with keys by position, so 5 belongs to Money and 6 has no key. Too many values are
  // tolerated, while too few make the record malformed.
  prefs_.SetString("data_center", R"({"keys":["Money"],"values":[5,6],"extra":true})");
  lp::LogCapture capture;
  dc_.Load();
  EXPECT_EQ(dc_.GetMoney(), 5);
  EXPECT_EQ(dc_.items.Size(), 1u);
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(DataCenterTest, ShippedTableHasTwentyLevels) {
  lp::LogCapture capture;
  dc_.Load();
  EXPECT_TRUE(capture.Errors().empty());
  const GameData& gd = dc_.gd;
  ASSERT_EQ(gd.levels.size(), 20u);
  EXPECT_EQ(gd.levelDict.size(), 20u);
  EXPECT_EQ(gd.GetLevelData(1).id, 1);
  EXPECT_EQ(gd.GetLevelData(20).id, 20);
  // Level numbers count from 1. Past the end, the lookup returns a default LevelData, and INT_MAX
  // checks the far end of the range.
  EXPECT_EQ(gd.GetLevelData(21), LevelData{});
  EXPECT_EQ(gd.GetLevelData(INT_MAX), LevelData{});
  EXPECT_EQ(gd.adsConfig.retryAdSeq, (std::vector<int32_t>{3, 7, 2}));
  EXPECT_EQ(gd.maxRetryAdSeqId, 7);
  EXPECT_EQ(gd.adsConfig.masterSwitch, 1);
  EXPECT_EQ(gd.adsConfig.retryAdPeriod, 60);
}

TEST_F(DataCenterTest, LookupIsByPositionAndLaterDuplicateIdsWinTheIndex) {
  // GetLevelData(3) is the third entry, whose id is 9. GetLevelData(1) gives the first entry with
  // id 5 and showAd 0, while levelDict keeps the second one with showAd 1, leaving two ids in the
  // index.
  UseGameData(R"({"levels":[{"id":5,"showAd":0},{"id":5,"showAd":1},{"id":9}],
                  "adsConfig":{"retryAdSeq":[]},"unknownMember":[1,2]})");
  dc_.Load();
  const GameData& gd = dc_.gd;
  EXPECT_EQ(gd.GetLevelData(1), (LevelData{5, 0}));
  EXPECT_EQ(gd.GetLevelData(3), (LevelData{9, 0}));  // absent showAd reads as 0
  EXPECT_EQ(gd.levelDict.size(), 2u);
  EXPECT_EQ(gd.levelDict.at(5).showAd, 1);
  EXPECT_EQ(gd.adsConfig, AdsConfig{});
}

TEST_F(DataCenterTest, MaxRetryAdSeqIdStartsFromTheResource) {
  struct Case {
    const char* ads;
    int32_t expected;
  };
  // The result is the larger of the resource's own maxRetryAdSeqId, 0 when absent, and the highest
  // entry in retryAdSeq. So 10 beats 7, 7 beats 5, and -3 and -1 cannot pull it below 0.
  const Case cases[] = {
      {R"("adsConfig":{"retryAdSeq":[3,7,2]})", 7},
      {R"("adsConfig":{"retryAdSeq":[3,7,2]},"maxRetryAdSeqId":10)", 10},
      {R"("adsConfig":{"retryAdSeq":[3,7,2]},"maxRetryAdSeqId":5)", 7},
      {R"("adsConfig":{"retryAdSeq":[-3,-1]})", 0},
      {R"("adsConfig":{"retryAdSeq":[]})", 0},
  };
  for (const Case& c : cases) {
    UseGameData(std::string(R"({"levels":[],)") + c.ads + "}");
    DataCenter dc;
    dc.Load();
    EXPECT_EQ(dc.gd.maxRetryAdSeqId, c.expected) << c.ads;
  }
}

TEST_F(DataCenterTest, MalformedGameDataGivesAnEmptyTable) {
  // levels, adsConfig and retryAdSeq are required, and a fault in any part empties the whole
  // table, even where the levels themselves are valid. 4294967296 is 2^32, which would become 0 if
  // it were cut to 32 bits instead of refused.
  const char* tables[] = {
      "{ not json",
      "[]",
      R"({"adsConfig":{"retryAdSeq":[]}})",
      R"({"Levels":[],"adsConfig":{"retryAdSeq":[]}})",  // names match exactly
      R"({"levels":{},"adsConfig":{"retryAdSeq":[]}})",
      R"({"levels":[1],"adsConfig":{"retryAdSeq":[]}})",
      R"({"levels":[{"id":"3"}],"adsConfig":{"retryAdSeq":[]}})",
      R"({"levels":[{"id":4294967296}],"adsConfig":{"retryAdSeq":[]}})",
      R"({"levels":[{"id":1}]})",
      R"({"levels":[{"id":1}],"adsConfig":[]})",
      R"({"levels":[{"id":1}],"adsConfig":{"masterSwitch":1}})",
      R"({"levels":[{"id":1}],"adsConfig":{"retryAdSeq":[1,2.5]}})",
      R"({"levels":[{"id":1}],"adsConfig":{"retryAdSeq":[],"retryAdPeriod":true}})",
      R"({"levels":[{"id":1}],"adsConfig":{"retryAdSeq":[]},"maxRetryAdSeqId":"7"})",
  };
  for (const char* table : tables) {
    SCOPED_TRACE(table);
    UseGameData(table);
    prefs_.SetString("data_center", R"({"keys":["Money"],"values":[8]})");
    DataCenter dc;
    lp::LogCapture capture;
    dc.Load();
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(capture.Count("game_data"), 1u);
    EXPECT_TRUE(dc.gd.levels.empty());
    EXPECT_TRUE(dc.gd.levelDict.empty());
    EXPECT_EQ(dc.gd.adsConfig, AdsConfig{});
    EXPECT_EQ(dc.gd.maxRetryAdSeqId, 0);
    EXPECT_EQ(dc.gd.GetLevelData(1), LevelData{});
    EXPECT_EQ(dc.GetMoney(), 8);  // a broken table does not stop the save from loading
  }
}

TEST_F(DataCenterTest, MissingGameDataGivesAnEmptyTable) {
  // Called for its side effect of moving the asset root to the scratch folder. Removing the file
  // then leaves a root without a table; with the usual root the shipped one would be found.
  UseGameData("{}");
  fs::remove(scratch_.Path() + "/game_data.json");
  lp::LogCapture capture;
  dc_.Load();
  // Comparing the whole list fixes the wording and also proves that this is the only error.
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"resource 'game_data': no such file"});
  EXPECT_TRUE(dc_.gd.levels.empty());
  EXPECT_EQ(dc_.gd.GetLevelData(3), LevelData{});
}

// A plain TEST is enough, since FromJson parses the given text and needs neither preferences nor
// an asset root.
TEST(DataManagerTest, ReadsSingleRecordTypes) {
  LevelData level;
  std::string error;
  EXPECT_TRUE(FromJson(R"({"id":3,"showAd":1})", level, error));
  EXPECT_EQ(level, (LevelData{3, 1}));
  AdsConfig ads;
  EXPECT_FALSE(FromJson(R"({"masterSwitch":1})", ads, error));
  // The error text has to name the missing member, so a broken table can be traced from the log.
  EXPECT_NE(error.find("retryAdSeq"), std::string::npos);
  EXPECT_EQ(&DataManager::GetInstance(), &DataManager::GetInstance());
}

}  // namespace
