// Purchases under kill -9: a child process buys skin after skin in a real SQLite store (earning
// coins and starting over when it has bought them all) and is killed at random moments. After
// every kill the coins and the skins agree (the money plus the prices of the skins owned is all
// the money ever given) and no purchase the child was told had succeeded is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "app/backends/sqlite_prefs.h"
#include "core/G.h"
#include "data/TransformDictionary.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "shop/Wardrobe.h"
#include "support/scratch_dir.h"
#include "vocab/GameKeys.h"

namespace {

constexpr int kSkins = 30;
constexpr const char* kGranted = "test_granted";  // all the money ever given
constexpr const char* kRetired = "test_retired";  // prices of the skins of earlier rounds
constexpr const char* kRound = "test_round";

std::string ShopText() {
  std::string text = R"({"skins":[)";
  for (int i = 1; i <= kSkins; ++i)
    text += std::string(i > 1 ? "," : "") + R"({"id":"s)" + std::to_string(i) +
            R"(","kind":"runner","price":)" + std::to_string(i) + "}";
  return text + "]}";
}

int32_t Money(const lp::PrefsBackend& store) {
  std::string error;
  const auto record = TransformDictionary::FromJson(
      store.GetString(GameKeys::DATA_CENTER).value_or(R"({"keys":[],"values":[]})"), error);
  if (!record) return -1;
  const ItemDictionary items = record->ToDictionary();
  const int32_t* money = items.Find(GameKeys::MONEY);
  return money ? *money : 0;
}

struct Ack {
  int32_t round;
  int32_t bought;  // skins bought in this round, the default look not counted
};

// The child: buys forever, telling the parent after every purchase that returned Bought.
[[noreturn]] void BuyForever(const std::string& path, int ack) {
  lp::Debug::SetStderrEnabled(false);
  auto prefs = lp::SqlitePrefs::Open(path);
  if (!prefs) _exit(3);
  lp::Prefs::SetBackend(prefs.get());
  G::dc.items.Clear();
  std::string error;
  if (auto record =
          TransformDictionary::FromJson(lp::Prefs::GetString(GameKeys::DATA_CENTER), error))
    G::dc.items = record->ToDictionary();
  const SkinCatalog catalog = SkinCatalog::Parse(ShopText(), "crash test");
  for (;;) {
    Wardrobe wardrobe(catalog);
    int32_t bought = 0;
    const Skin* next = nullptr;
    int32_t ownedPrices = 0;
    for (const Skin& skin : catalog.Skins()) {
      if (skin.price == 0) continue;
      if (wardrobe.Owns(skin.id)) {
        ++bought;
        ownedPrices += skin.price;
      } else if (!next) {
        next = &skin;
      }
    }
    const int32_t round = lp::Prefs::GetInt(kRound);
    if (!next) {  // all bought: a new round, the old skins' prices retired in the same save
      lp::Prefs::DeleteKey(Wardrobe::kOwnedKey);
      lp::Prefs::SetInt(kRetired, lp::Prefs::GetInt(kRetired) + ownedPrices);
      lp::Prefs::SetInt(kRound, round + 1);
      if (!lp::Prefs::Save()) _exit(5);
      continue;
    }
    if (!G::dc.HasEnoughMoney(next->price)) {  // a payout, the way a level pays
      G::dc.AddMoney(100);
      lp::Prefs::SetInt(kGranted, lp::Prefs::GetInt(kGranted) + 100);
      if (!G::dc.Save()) _exit(6);
      continue;
    }
    if (wardrobe.Buy(next->id) != PurchaseResult::Bought) _exit(7);
    const Ack done{round, bought + 1};
    if (write(ack, &done, sizeof done) != sizeof done) _exit(4);
  }
}

TEST(PurchaseCrashTest, KillNineNeverPartsTheCoinsFromTheSkins) {
  const lp::test::ScratchDir scratch("shopcrash");
  ASSERT_TRUE(scratch.Made());
  const std::string path = scratch.Path() + "/prefs.db";
  lp::Debug::SetStderrEnabled(false);
  const SkinCatalog catalog = SkinCatalog::Parse(ShopText(), "crash test");
  std::mt19937 random(20261225);
  std::uniform_int_distribution<int> delayUs(200, 15000);
  constexpr int kTrials = 300;
  Ack last{0, 0};
  int purchasesSeen = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      BuyForever(path, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    // Every other kill waits for the child's first purchase, so that it lands among purchases
    // however slowly a loaded machine starts the child; the others may land in the start too.
    Ack ack{};
    if (trial % 2 == 1 && read(pipeEnds[0], &ack, sizeof ack) == sizeof ack) {
      last = ack;
      ++purchasesSeen;
    }
    usleep(static_cast<useconds_t>(delayUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself with " << WEXITSTATUS(status);
    while (read(pipeEnds[0], &ack, sizeof ack) == sizeof ack) {
      last = ack;
      ++purchasesSeen;
    }
    close(pipeEnds[0]);

    auto prefs = lp::SqlitePrefs::Open(path);
    ASSERT_NE(prefs, nullptr) << "trial " << trial;
    lp::Prefs::SetBackend(prefs.get());
    const Wardrobe wardrobe(catalog);
    int32_t ownedPrices = 0, owned = 0;
    for (const Skin& skin : catalog.Skins())
      if (skin.price > 0 && wardrobe.Owns(skin.id)) {
        ownedPrices += skin.price;
        ++owned;
      }
    const int32_t money = Money(*prefs);
    const int32_t granted = prefs->GetInt(kGranted).value_or(0);
    const int32_t retired = prefs->GetInt(kRetired).value_or(0);
    const int32_t round = prefs->GetInt(kRound).value_or(0);
    lp::Prefs::SetBackend(nullptr);
    EXPECT_EQ(money + ownedPrices + retired, granted)
        << "trial " << trial << ": money " << money << ", skins worth " << ownedPrices;
    EXPECT_TRUE(round > last.round || (round == last.round && owned >= last.bought))
        << "trial " << trial << ": acknowledged round " << last.round << " with " << last.bought
        << " skins, stored round " << round << " with " << owned;
    last = {round, owned};  // what the next child starts from
  }
  lp::Debug::SetStderrEnabled(true);
  std::printf("%d kills, %d purchases acknowledged\n", kTrials, purchasesSeen);
  EXPECT_GE(purchasesSeen, kTrials / 2) << "the kills must land among purchases";
}

}  // namespace
