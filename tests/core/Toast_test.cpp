// Toasts: one message at a time on the scene's "Canvas"/"Toast"; a second message ends the first
// and the label keeps its colour; a scene reload brings its own toast.
#include <gtest/gtest.h>

#include "core/Messages.h"
#include "core/Toast.h"
#include "core/ToastManager.h"
#include "platform/resources.h"
#include "services/AdsManager.h"
#include "support/engine_fixture.h"
#include "vocab/Scenes.h"

namespace {

class ToastTest : public lp::test::EngineFixture {
 protected:
  ToastTest() {
    lp::Resources::SetAssetRoot(LIPCHAIN_ASSET_DIR);
    EXPECT_TRUE(engine().LoadSceneNow(Scenes::PLAY_SCENE));
    Step();
  }
  Toast* SceneToast() {
    lp::Transform* t = lp::FindObject("Canvas")->GetTransform().Find("Toast");
    return t ? t->Owner().GetComponent<Toast>() : nullptr;
  }
  bool Visible(Toast& toast) { return toast.Owner().ActiveSelf(); }
  void Seconds(float s) { Step(static_cast<int>(s * 60.0f + 0.5f)); }
};

TEST_F(ToastTest, AMessageFadesInStaysAndFadesOut) {
  Toast* toast = SceneToast();
  ASSERT_NE(toast, nullptr);
  EXPECT_FALSE(Visible(*toast));
  ToastManager::Show("No ads now, try later :(", 1);
  EXPECT_TRUE(Visible(*toast));
  EXPECT_EQ(toast->toastText->text, "No ads now, try later :(");
  EXPECT_EQ(toast->Owner().GetTransform().SiblingIndex(),
            toast->Owner().GetTransform().Parent()->ChildCount() - 1)
      << "drawn above its siblings";
  Seconds(0.1f);
  EXPECT_GT(toast->cg->alpha, 0.0f);
  EXPECT_LT(toast->cg->alpha, 1.0f);
  Seconds(0.5f);
  EXPECT_EQ(toast->cg->alpha, 1.0f);
  Seconds(0.9f);  // 1.5 s: past 0.2 + 1 + 0.2, rounded up to frames
  EXPECT_FALSE(Visible(*toast));
  EXPECT_EQ(toast->cg->alpha, 0.0f);
}

// The no-ads toast every ad path shows (a rewarded button without an ad, a failed show) holds
// for one second between its fades.
TEST_F(ToastTest, TheNoAdsToastHoldsForOneSecond) {
  Toast* toast = SceneToast();
  ASSERT_NE(toast, nullptr);
  const float fade = toast->fadeDuration;
  AdsManager::ShowNoAdTip();
  EXPECT_EQ(toast->toastText->text, Messages::NO_ADS);
  Seconds(fade + 0.95f);  // near the end of the hold
  EXPECT_EQ(toast->cg->alpha, 1.0f);
  Seconds(0.15f);  // the hold is over: fading out
  EXPECT_TRUE(Visible(*toast));
  EXPECT_LT(toast->cg->alpha, 1.0f);
  Seconds(fade);
  EXPECT_FALSE(Visible(*toast));
}

TEST_F(ToastTest, ASecondMessageEndsTheFirstAndTheColourComesBack) {
  Toast* toast = SceneToast();
  ASSERT_NE(toast, nullptr);
  const lp::Color before = toast->toastText->color;
  ToastManager::Show("first", 1);
  Seconds(0.5f);
  // Something tints the label while the first message is up (a highlight, say)...
  toast->toastText->color = lp::Color{1, 0, 0, 1};
  ToastManager::Show("second", 1);
  EXPECT_EQ(toast->toastText->text, "second");
  EXPECT_EQ(toast->toastText->color, before) << "...the cut-off message's colour is restored";
  Seconds(1.0f);  // when the first would have ended, the second still shows
  EXPECT_TRUE(Visible(*toast));
  EXPECT_EQ(toast->cg->alpha, 1.0f);
  Seconds(0.5f);
  EXPECT_FALSE(Visible(*toast));
  EXPECT_EQ(toast->toastText->color, before);
}

TEST_F(ToastTest, AZeroDurationStillFadesInAndOut) {
  Toast* toast = SceneToast();
  ASSERT_NE(toast, nullptr);
  ToastManager::Show("short", 0);
  Seconds(0.2f);
  EXPECT_TRUE(Visible(*toast));
  Seconds(0.3f);
  EXPECT_FALSE(Visible(*toast));
}

TEST_F(ToastTest, AfterAReloadTheNewScenesToastShows) {
  ToastManager::Show("before", 1);
  engine().LoadScene(Scenes::PLAY_SCENE);
  Step(2);
  Toast* fresh = SceneToast();
  ASSERT_NE(fresh, nullptr);
  ToastManager::Show("after", 1);
  EXPECT_TRUE(Visible(*fresh));
  EXPECT_EQ(fresh->toastText->text, "after");
}

TEST_F(ToastTest, WithoutAToastShowDoesNothing) {
  RestartEngine();
  engine().CreateObject("Canvas");
  ToastManager::Show("nowhere", 1);
  Step();
  EXPECT_TRUE(log().Contains("no toast under 'Canvas'"));
  EXPECT_FALSE(log().Contains("nowhere")) << "the message itself is the caller's to log";
}

}  // namespace
