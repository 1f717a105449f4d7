// Preferences facade over the memory backend: fallbacks, type mismatches, deletes, backend swap.
#include "platform/prefs.h"

#include <gtest/gtest.h>

namespace {

// Puts a fresh in-memory store behind the static preference calls for each test and drives it
// through the facade. GoogleTest builds a new fixture object per test, so no key carries over from
// one test to the next. The facade works on prefs_ itself rather than on a copy, which lets a test
// compare addresses and look into the store directly.
class PrefsTest : public testing::Test {
 protected:
  void SetUp() override { lp::Prefs::SetBackend(&prefs_); }
  // The facade refers to prefs_, which dies with the fixture, so it is detached before that member
  // is destroyed.
  void TearDown() override { lp::Prefs::SetBackend(nullptr); }
  lp::MemoryPrefs prefs_;
};

TEST_F(PrefsTest, ReadsBackWhatWasSet) {
  lp::Prefs::SetInt("Level", 3);
  lp::Prefs::SetString("login_time", "2024-01-01");
  EXPECT_EQ(lp::Prefs::GetInt("Level", 1), 3);
  EXPECT_EQ(lp::Prefs::GetString("login_time"), "2024-01-01");
  lp::Prefs::SetInt("Level", -7);  // overwrite
  EXPECT_EQ(lp::Prefs::GetInt("Level", 1), -7);
}

TEST_F(PrefsTest, MissingOrMismatchedKeysGiveTheFallback) {
  lp::Prefs::SetInt("Audio", 0);
  lp::Prefs::SetString("data_center", "{}");
  EXPECT_EQ(lp::Prefs::GetInt("Haptics", 1), 1);         // missing
  EXPECT_EQ(lp::Prefs::GetString("absent", "x"), "x");   // missing
  EXPECT_EQ(lp::Prefs::GetString("Audio", "fb"), "fb");  // integer read as text
  EXPECT_EQ(lp::Prefs::GetInt("data_center", 9), 9);     // text read as integer
  EXPECT_TRUE(lp::Prefs::HasKey("Audio"));
  EXPECT_TRUE(lp::Prefs::HasKey("data_center"));
}

TEST_F(PrefsTest, ChangingTheKindOfAKeyReplacesIt) {
  lp::Prefs::SetInt("k", 5);
  lp::Prefs::SetString("k", "five");
  EXPECT_EQ(lp::Prefs::GetString("k"), "five");
  // The old 5 must be gone: a store that kept integers and text side by side would still return it
  // here instead of -1.
  EXPECT_EQ(lp::Prefs::GetInt("k", -1), -1);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
  lp::Prefs::SetInt("a", 1);
  lp::Prefs::SetInt("b", 2);
  lp::Prefs::DeleteKey("a");
  lp::Prefs::DeleteKey("never-set");  // harmless
  EXPECT_FALSE(lp::Prefs::HasKey("a"));
  EXPECT_EQ(lp::Prefs::GetInt("b"), 2);
  lp::Prefs::DeleteAll();
  EXPECT_FALSE(lp::Prefs::HasKey("b"));
}

TEST_F(PrefsTest, SaveReachesTheInstalledBackend) {
  EXPECT_TRUE(lp::Prefs::Save());
  EXPECT_TRUE(lp::Prefs::Save());
  EXPECT_EQ(prefs_.SaveCount(), 2);
  EXPECT_EQ(&lp::Prefs::Backend(), &prefs_);
}

TEST_F(PrefsTest, NullBackendRestoresTheBuiltInStore) {
  lp::Prefs::SetInt("only-in-test-backend", 1);
  lp::Prefs::SetBackend(nullptr);
  EXPECT_NE(&lp::Prefs::Backend(), &prefs_);
  EXPECT_FALSE(lp::Prefs::HasKey("only-in-test-backend"));
  lp::Prefs::SetInt("built-in", 2);
  EXPECT_EQ(lp::Prefs::GetInt("built-in"), 2);
  // The built-in store does not belong to the fixture, so the key is removed by hand. This delete
  // does not touch prefs_, so the check below would still catch a write that had gone there.
  lp::Prefs::DeleteKey("built-in");
  EXPECT_FALSE(prefs_.HasKey("built-in"));
}

}  // namespace
