// Two levels played in a row through the win panel and the coin flight, with the desktop's
// preferences store: after each, a freshly opened store holds the money and the next level.
#include <gtest/gtest.h>

#include <memory>

#include "app/backends/sqlite_prefs.h"
#include "core/G.h"
#include "game/GameManager.h"
#include "platform/resources.h"
#include "platform/ui_rect.h"
#include "services/AdsManager.h"
#include "support/engine_fixture.h"
#include "support/scratch_dir.h"
#include "ui/PlayUI.h"
#include "vocab/Scenes.h"

namespace {

class LevelLoopTest : public lp::test::EngineFixture {
 protected:
  LevelLoopTest() {
    path_ = scratch_.Path() + "/prefs.db";
    store_ = lp::SqlitePrefs::Open(path_);
    lp::Prefs::SetBackend(store_.get());
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    G::dc = DataCenter();
    AdsManager::successCallback.clear();
  }
  ~LevelLoopTest() override {
    RestartEngine();  // the scene goes while its store is still installed
    lp::Prefs::SetBackend(&prefs());
    store_.reset();
  }

  struct Stored {
    int32_t level;
    int32_t money;
  };
  // What a player restarting the game now would find on disk.
  Stored ReadFreshStore() {
    std::unique_ptr<lp::SqlitePrefs> fresh = lp::SqlitePrefs::Open(path_);
    EXPECT_NE(fresh, nullptr);
    if (!fresh) return {-1, -1};
    lp::Prefs::SetBackend(fresh.get());
    DataCenter reread;
    reread.Load();
    const Stored stored{fresh->GetInt(G::LEVEL).value_or(-1), reread.GetMoney()};
    lp::Prefs::SetBackend(store_.get());
    return stored;
  }
  void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }
  void TapButtonOf(lp::Component& label) {
    lp::Component* button = label.GetTransform().Parent()->Owner().GetComponent<lp::Button>();
    ASSERT_NE(button, nullptr);
    const lp::UiRect r = button->GetComponent<lp::RectTransform>()->Rect();
    const glm::vec3 at =
        button->GetTransform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f});
    engine().Input().MouseMove({at.x, at.y});
    engine().Input().MouseButton(0, true);
    Step();
    engine().Input().MouseButton(0, false);
    Step();
  }
  // Plays the level on show to its win with `reward`, as a finale hands it over.
  PlayUI* WinTheLevel(const std::string& reward) {
    GameManager* manager = GameManager::instance.Get();
    EXPECT_NE(manager, nullptr);
    if (!manager) return nullptr;
    manager->GameStart();
    Step();
    manager->playUI->WinUI(reward);
    return manager->playUI.Get();
  }

  lp::test::ScratchDir scratch_{"loop"};  // outlives the store in it
  std::string path_;
  std::unique_ptr<lp::SqlitePrefs> store_;
};

TEST_F(LevelLoopTest, TwoWinsInARowAreOnDiskAfterEach) {
  ASSERT_NE(store_, nullptr);
  lp::Prefs::SetInt(G::LEVEL, 2);
  ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
  Step();

  // Level 2: the plain collect once the no-thanks button is there.
  PlayUI* ui = WinTheLevel("120");
  ASSERT_NE(ui, nullptr);
  Seconds(4.1f);
  TapButtonOf(*ui->nothankTxt);
  Seconds(0.7f);
  EXPECT_EQ(ReadFreshStore().money, 120) << "paid and saved before the next level loads";
  Seconds(0.5f);
  const Stored afterFirst = ReadFreshStore();
  EXPECT_EQ(afterFirst.level, 3);
  EXPECT_EQ(afterFirst.money, 120);
  ASSERT_EQ(GameManager::instance->curLevel, 3);
  EXPECT_EQ(GameManager::instance->playUI->coinText->text, "120");

  // Level 3: the tripled collect after a rewarded ad.
  ui = WinTheLevel("80");
  ASSERT_NE(ui, nullptr);
  ui->TripleAdButton();
  const auto pending = AdsManager::successCallback;
  AdsManager::successCallback.clear();
  for (const auto& callback : pending) callback();
  Seconds(1.2f);
  const Stored afterSecond = ReadFreshStore();
  EXPECT_EQ(afterSecond.level, 4);
  EXPECT_EQ(afterSecond.money, 120 + 240);
  ASSERT_EQ(GameManager::instance->curLevel, 4);
  EXPECT_EQ(GameManager::instance->playUI->coinText->text, "360");
}

}  // namespace
