// The shipped shop scene and the dressing of models: the shop's buttons buy, wear and go back as
// a player sees them, and a skin changes only the model it is put on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chain/Lip.h"
#include "core/G.h"
#include "core/Messages.h"
#include "core/Toast.h"
#include "game/GameManager.h"
#include "platform/rendering.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "platform/ui_widgets.h"
#include "shop/ShopUI.h"
#include "shop/SkinDresser.h"
#include "support/engine_fixture.h"
#include "support/refusing_prefs.h"
#include "ui/PlayUI.h"
#include "vocab/GameKeys.h"
#include "vocab/Scenes.h"

namespace {

// Plays the shipped scenes with the shipped assets. G::dc outlives a test, so its items are
// cleared before and after, or one test's coins would show up in the next.
class ShopSceneTest : public lp::test::EngineFixture {
 protected:
  ShopSceneTest() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    G::dc.items.Clear();
  }
  ~ShopSceneTest() override { G::dc.items.Clear(); }

  // Loads the scene at once and runs two frames so that its components can start. The result is
  // null if no ShopUI came up, so callers assert on it before use; a function that returns a value
  // cannot use ASSERT itself.
  ShopUI* OpenShop() {
    EXPECT_TRUE(engine().LoadSceneNow(Scenes::SHOP_SCENE));
    Step(2);
    return ShopUI::instance.Get();
  }
  // Writes only the stored record, not the money in G::dc, so call it before the scene is loaded
  // and reads the record.
  void StoreMoney(int32_t amount) {
    prefs().SetString(GameKeys::DATA_CENTER,
                      R"({"keys":["Money"],"values":[)" + std::to_string(amount) + "]}");
  }
};

TEST_F(ShopSceneTest, TheActionButtonBuysWhatCanBePaidAndWearsIt) {
  StoreMoney(100);
  ShopUI* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->Selected(), "classic");  // the worn skin is shown first

  shop->Select("crown");  // 1500: too dear
  shop->Act();
  Step();
  EXPECT_EQ(G::dc.GetMoney(), 100);
  EXPECT_FALSE(shop->Clothes()->Owns("crown"));

  shop->Select("mint");
  // A second reading of the same shop file, used for the price. `mint` points into this catalog,
  // which must live as long as the pointer is used.
  const SkinCatalog catalog = SkinCatalog::Load();
  const Skin* mint = catalog.Find("mint");
  ASSERT_NE(mint, nullptr);
  EXPECT_EQ(shop->StateOf(*mint), CardState::Affordable);
  // One press does both steps: the card goes from Affordable to Equipped without a second Act.
  shop->Act();
  Step();
  EXPECT_EQ(G::dc.GetMoney(), 100 - mint->price);
  EXPECT_EQ(shop->StateOf(*mint), CardState::Equipped);
  // Only the runner's entry is searched for, since the record may name the worn lips too.
  EXPECT_NE(prefs().GetString(Wardrobe::kEquippedKey).value_or("").find("\"runner\":\"mint\""),
            std::string::npos);

  // Every card of the kind shown, and the preview's two models turning.
  for (const Skin& skin : catalog.Skins())
    if (skin.kind == SkinKind::Runner) {
      // Cards are found by object name, "Slot_" followed by the skin's id, so renaming them breaks
      // this check.
      EXPECT_NE(lp::FindObject("Slot_" + skin.id), nullptr) << skin.id;
    }
  lp::SceneObject* preview = lp::FindObject("Preview");
  ASSERT_NE(preview, nullptr);
  ASSERT_EQ(preview->GetTransform().ChildCount(), 2);
  // The angle is compared before and after ten frames; any difference counts as turning, whatever
  // the speed.
  const float before = preview->GetTransform().GetChild(0)->LocalEulerAngles().y;
  Step(10);
  EXPECT_NE(preview->GetTransform().GetChild(0)->LocalEulerAngles().y, before);
}

TEST_F(ShopSceneTest, APurchaseTheStoreRefusesShowsAToastAndChangesNothing) {
  StoreMoney(100);
  ShopUI* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  // Put in only after the shop is open, so loading works as usual and the refusal meets the
  // purchase alone.
  lp::test::RefusingPrefs refusing(prefs());
  lp::Prefs::SetBackend(&refusing);
  shop->Select("mint");
  shop->Act();
  Step(20);
  // `refusing` is destroyed at the end of the test, before the fixture shuts the engine down, so
  // the fixture's own store must be back by then.
  lp::Prefs::SetBackend(&prefs());
  EXPECT_EQ(G::dc.GetMoney(), 100);
  EXPECT_FALSE(shop->Clothes()->Owns("mint"));
  EXPECT_EQ(shop->Clothes()->Equipped(SkinKind::Runner), "classic");
  // Exactly the text StoreMoney wrote: the failed purchase left no trace in the record.
  EXPECT_EQ(prefs().GetString(GameKeys::DATA_CENTER), R"({"keys":["Money"],"values":[100]})");
  Toast* toast = nullptr;
  if (lp::SceneObject* object = lp::FindObject("Toast")) toast = object->GetComponent<Toast>();
  ASSERT_NE(toast, nullptr);
  ASSERT_TRUE(toast->toastText);
  EXPECT_EQ(toast->toastText->text, Messages::NOT_SAVED);
  EXPECT_TRUE(toast->Showing());
}

TEST_F(ShopSceneTest, BackReturnsToThePlaySceneAtTheStoredLevelWithTheStartScreen) {
  // Stored before the shop opens, so the 4 found later in GameManager can only have come through
  // the store.
  prefs().SetInt(GameKeys::LEVEL, 4);
  ShopUI* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  shop->Back();
  Step(3);
  EXPECT_EQ(engine().ActiveSceneName(), Scenes::PLAY_SCENE);
  GameManager* game = GameManager::instance.Get();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->curLevel, 4);
  // Prepare, not a running game: coming back must not start the level by itself.
  EXPECT_EQ(game->gp, GamePhase::Prepare);
  ASSERT_TRUE(game->playUI && game->playUI->startButton);
  EXPECT_TRUE(game->playUI->startButton->Owner().ActiveInHierarchy());

  // And the start screen's shop button is the way in again.
  lp::Transform* button =
      lp::FindObject("ShopButton") ? &lp::FindObject("ShopButton")->GetTransform() : nullptr;
  ASSERT_NE(button, nullptr);
  // Clicking the button component tests the scene's own wiring; calling a method of the UI would
  // pass even with the button unconnected.
  button->Owner().GetComponent<lp::Button>()->Click();
  Step(2);
  EXPECT_EQ(engine().ActiveSceneName(), Scenes::SHOP_SCENE);
}

TEST_F(ShopSceneTest, TheRunWearsTheEquippedSkinsOnTheRunnerAndEveryLip) {
  StoreMoney(0);
  // Both skins must be listed as owned, because a worn skin that is not owned falls back to the
  // plain look.
  prefs().SetString(Wardrobe::kOwnedKey, R"(["tophat","berry"])");
  prefs().SetString(Wardrobe::kEquippedKey, R"({"runner":"tophat","lips":"berry"})");
  ASSERT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
  Step(3);
  lp::SceneObject* runner = lp::FindObject("Runner");
  ASSERT_NE(runner, nullptr);
  EXPECT_NE(SkinDress::FindInTree(*runner, "SkinTopHat"), nullptr);
  lp::SceneObject* cap = SkinDress::FindInTree(*runner, "Cap");
  ASSERT_NE(cap, nullptr);
  // The hat's skin hides the cap and does not remove it: the object is still found but is
  // inactive.
  EXPECT_FALSE(cap->ActiveSelf());
  int lips = 0;
  for (lp::SceneObject* root : engine().Roots())
    for (Lip* lip : root->GetComponentsInChildren<Lip>(true)) {
      // Each lip is checked through its own Body, so one lip left in the plain colour fails the
      // test.
      lp::SceneObject* body = SkinDress::FindInTree(lip->Owner(), "Body");
      ASSERT_NE(body, nullptr);
      const lp::MeshRenderer* renderer = body->GetComponent<lp::MeshRenderer>();
      ASSERT_TRUE(renderer && renderer->material);
      const lp::Color c = renderer->material->GetColor("_BaseColor");
      // Colours are floats, so they are compared within 0.001.
      EXPECT_NEAR(c.r, 0.55f, 1e-3);
      EXPECT_NEAR(c.b, 0.62f, 1e-3);
      ++lips;
    }
  // Without this count the test would pass when the loops found no lips at all.
  EXPECT_GT(lips, 5) << "the chain and the loose lips on the track";
}

TEST_F(ShopSceneTest, ASkinRecoloursOnlyTheModelItIsPutOn) {
  const nlohmann::json model = nlohmann::json::parse(R"([{"name":"Model","children":[
    {"name":"Torso","components":[{"type":"MeshFilter","primitive":"box"},
                                  {"type":"MeshRenderer","material":"runner"}]},
    {"name":"Head","children":[{"name":"Cap","components":[{"type":"MeshFilter","primitive":"box"},
                                  {"type":"MeshRenderer","material":"runner_cap"}]}]}]}])");
  // Both models are built from one description and name the same materials, so a skin that wrote
  // into the shared material would recolour `plain` as well.
  lp::SceneObject* dressed = lp::BuildObjects(model, nullptr, "test").front();
  lp::SceneObject* plain = lp::BuildObjects(model, nullptr, "test").front();
  // The second part hangs on "Tail", which the model lacks, to show what becomes of a part without
  // its anchor.
  const SkinCatalog catalog = SkinCatalog::Parse(R"({"skins":[{"id":"hat","kind":"runner",
    "price":1,"colors":{"runner":[0,1,0]},"hide":["Cap"],
    "parts":[{"anchor":"Head","object":{"name":"Hat"}},{"anchor":"Tail","object":{"name":"X"}}]}]})",
                                                 "test");
  ASSERT_NE(catalog.Find("hat"), nullptr);
  SkinDress::Apply(*dressed, *catalog.Find("hat"));
  auto torsoColor = [](lp::SceneObject& m) {
    return SkinDress::FindInTree(m, "Torso")
        ->GetComponent<lp::MeshRenderer>()
        ->material->GetColor("_BaseColor");
  };
  // 0 and 1 are exact as floats, so the colour [0,1,0] can be compared without a tolerance.
  EXPECT_EQ(torsoColor(*dressed).g, 1.0f);
  EXPECT_EQ(torsoColor(*dressed).r, 0.0f);
  EXPECT_NE(torsoColor(*plain).g, 1.0f) << "the shared material was changed";
  EXPECT_FALSE(SkinDress::FindInTree(*dressed, "Cap")->ActiveSelf());
  EXPECT_TRUE(SkinDress::FindInTree(*plain, "Cap")->ActiveSelf());
  lp::SceneObject* hat = SkinDress::FindInTree(*dressed, "Hat");
  ASSERT_NE(hat, nullptr);
  // The part must be a child of its anchor, or it would not move with the head.
  EXPECT_EQ(hat->GetTransform().Parent(), &SkinDress::FindInTree(*dressed, "Head")->GetTransform());
  EXPECT_TRUE(log().Contains("has no part 'Tail'"));
  // A part without its anchor is logged and dropped, not hung somewhere else.
  EXPECT_EQ(SkinDress::FindInTree(*dressed, "X"), nullptr);
}

}  // namespace
