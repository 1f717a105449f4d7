// Boards, knives, hands and pits against chains of several members and of one.
#include <gtest/gtest.h>

#include <algorithm>

#include "chain/ChainFixture.h"
#include "chain/HazardContact.h"
#include "chain/Obsboard.h"
#include "chain/Obshand.h"
#include "chain/Obspit.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/ui_widgets.h"
#include "runner/CameraManager.h"
#include "services/AudioManager.h"

namespace {

using List = std::vector<std::string>;

class HazardsTest : public ChainFixture {
 protected:
  template <class H>
  H* MakeHazard(const char* name, const char* tag = "") {
    lp::SceneObject* o = engine().CreateObject(name);
    o->SetTag(tag);
    o->GetTransform().SetPosition({50, 0, 0});  // out of reach: reactions come from the test
    o->AddComponent<lp::BoxCollider>()->isTrigger = true;
    return o->AddComponent<H>();
  }
  lp::Collider& ColliderOf(Lip* lip) { return *lip->GetComponent<lp::Collider>(); }
  bool PushedBack() const { return !runner->isForward; }
  // Frames in which the runner takes its own step, as the controller's frame tick has it do.
  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      Step();
      runner->PlayerMove();
    }
  }
};

TEST_F(HazardsTest, BoardKnocksOffFromTheHitMemberAndPushesBack) {
  std::vector<Lip*> m = MakeChain(3);
  auto* board = MakeHazard<Obsboard>("Board");
  board->OnTriggerEnter(ColliderOf(m[2]));
  EXPECT_EQ(Names(), (List{"M0", "M1"}));
  EXPECT_TRUE(PushedBack());
  board->OnTriggerEnter(ColliderOf(m[1]));  // the next member to arrive goes the same way
  EXPECT_EQ(Names(), (List{"M0"}));
  EXPECT_EQ(CountHaptic(lp::HapticEvent::Warning), 2u);
}

TEST_F(HazardsTest, KnifeAtTheHeadCutsAllButTheHeadWithoutPushBack) {
  std::vector<Lip*> m = MakeChain(4);
  auto* knife = MakeHazard<Obsboard>("Knife", "knife");
  knife->OnTriggerEnter(ColliderOf(m[0]));
  EXPECT_EQ(Names(), (List{"M0"}));
  EXPECT_FALSE(PushedBack());
}

TEST_F(HazardsTest, ChainOfOneIsPushedBackAndKeptByEveryHazard) {
  const char* kinds[] = {"board", "knife", "hand", "pit"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    Reset();
    std::vector<Lip*> m = MakeChain(1);
    lp::Component* hazard = nullptr;
    const std::string k = kind;
    if (k == "board") hazard = MakeHazard<Obsboard>("H");
    if (k == "knife") hazard = MakeHazard<Obsboard>("H", "knife");
    if (k == "hand") hazard = MakeHazard<Obshand>("H");
    if (k == "pit") hazard = MakeHazard<Obspit>("H");
    hazard->OnTriggerEnter(ColliderOf(m[0]));
    EXPECT_EQ(Names(), (List{"M0"}));
    EXPECT_TRUE(PushedBack());
    EXPECT_EQ(haptics.events, (std::vector<lp::HapticEvent>{lp::HapticEvent::Warning}));
  }
}

// Whatever takes a member, the one that followed it follows what the taken one followed: left
// trailing a lip held in a hand or falling down a pit, the rest of the chain never finishes.
TEST_F(HazardsTest, MemberBehindATakenOneClosesUp) {
  const struct {
    const char* kind;
    int taken;       // index in a chain of four
    List left;       // the chain afterwards
    int closer;      // index (in the chain before) of the member that closes up
    int followsNow;  // index it follows now; -1: the runner's look-at point
  } cases[] = {
      {"hand", 2, {"M0", "M1", "M3"}, 3, 1},  // the front member stays and closes up
      {"hand", 0, {"M1"}, 1, -1},             // the new head takes the old head's place
      {"pit", 2, {"M0", "M1", "M3"}, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " takes " + std::to_string(c.taken));
    Reset();
    std::vector<Lip*> m = MakeChain(4);
    lp::Component* hazard = nullptr;
    if (std::string(c.kind) == "hand") {
      auto* hand = MakeHazard<Obshand>("Hand");
      hand->handpos = engine().CreateObject("Grip", &hand->GetTransform());
      hazard = hand;
    } else {
      hazard = MakeHazard<Obspit>("Pit");
    }
    hazard->OnTriggerEnter(ColliderOf(m[static_cast<size_t>(c.taken)]));
    EXPECT_EQ(Names(), c.left);
    const lp::SceneObject* expected =
        c.followsNow < 0 ? runnerTarget : &m[static_cast<size_t>(c.followsNow)]->Owner();
    EXPECT_EQ(m[static_cast<size_t>(c.closer)]->target.Get(), expected);
  }
}

// Once the run has ended the chain slides to the middle past whatever stands beside the
// finish; it reaches the finale whole, with the total frozen at the finish.
TEST_F(HazardsTest, NothingActsOnTheChainAfterTheFinish) {
  const char* kinds[] = {"board", "knife", "hand", "pit"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    Reset();
    std::vector<Lip*> m = MakeChain(4);
    gm->SetPhase(GamePhase::GameOver);
    const std::string k = kind;
    lp::Component* hazard = nullptr;
    if (k == "board") hazard = MakeHazard<Obsboard>("H");
    if (k == "knife") hazard = MakeHazard<Obsboard>("H", "knife");
    if (k == "hand") hazard = MakeHazard<Obshand>("H");
    if (k == "pit") hazard = MakeHazard<Obspit>("H");
    hazard->OnTriggerEnter(ColliderOf(m[1]));
    EXPECT_EQ(Names(), (List{"M0", "M1", "M2", "M3"}));
    EXPECT_FALSE(PushedBack());
    EXPECT_FALSE(runner->ishandwait);
    EXPECT_TRUE(haptics.events.empty());
  }
}

// A push-back reads as a knock: the camera shakes and the hit sounds when it starts, not again
// for a hit that lands while the runner is still going back.
TEST_F(HazardsTest, KnockBackShakesAndSoundsOncePerPushBack) {
  lp::RecordingAudio sound;
  lp::Audio::SetBackend(&sound);
  lp::SceneObject* player = engine().CreateObject("AudioManager");
  player->AddComponent<lp::AudioSource>();  // music
  player->AddComponent<lp::AudioSource>();  // effects
  player->AddComponent<AudioManager>();
  std::vector<Lip*> m = MakeChain(1);
  lp::SceneObject* camera = engine().CreateObject("Camera");
  auto* rig = camera->AddComponent<CameraManager>();
  gm->cameramanager = rig;
  sound.calls.clear();
  auto* board = MakeHazard<Obsboard>("Board");
  auto shakenFrames = [&](int frames) {
    int shaken = 0;
    for (int i = 0; i < frames; ++i) {
      RunFrames(1);
      if (camera->GetTransform().LocalPosition() != glm::vec3(0)) ++shaken;
    }
    return shaken;
  };
  board->OnTriggerEnter(ColliderOf(m[0]));
  EXPECT_TRUE(PushedBack());
  auto hits = [&] { return std::count(sound.calls.begin(), sound.calls.end(), "oneshot hit 1"); };
  EXPECT_EQ(hits(), 1);
  EXPECT_GT(shakenFrames(30), 3);
  EXPECT_EQ(camera->GetTransform().LocalPosition(), glm::vec3(0))
      << "the shake ends where it began";
  board->OnTriggerEnter(ColliderOf(m[0]));  // still going back
  EXPECT_EQ(shakenFrames(30), 0);
  EXPECT_EQ(hits(), 1);
  lp::Audio::SetBackend(nullptr);
}

// Every cut says at once what it cost: its own sound, one "lose" per member gone, the hearts lost
// as a red "-N" and a red flash that fades; a touch that costs nothing (a chain of one, pushed
// back) says none of it.
TEST_F(HazardsTest, EveryCutAnswersWithItsSoundTheHeartsLostAndAFlash) {
  const struct {
    const char* kind;
    size_t hit;  // which member of four touches it
    const char* sound;
    int gone;
  } cases[] = {{"board", 2, "hit", 2},
               {"knife", 0, "cut", 3},
               {"hand", 3, "grab", 1},
               {"pit", 3, "fall", 1},
               {"pit", 1, "fall", 3}};
  lp::RecordingAudio sound;
  lp::Audio::SetBackend(&sound);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(c.hit));
    Reset();
    lp::SceneObject* player = engine().CreateObject("AudioManager");
    player->AddComponent<lp::AudioSource>();
    player->AddComponent<lp::AudioSource>();
    player->AddComponent<AudioManager>();
    lp::Image* flash = engine().CreateObject(kLossFlashName)->AddComponent<lp::Image>();
    flash->color = {1, 0, 0, 0};
    std::vector<Lip*> m = MakeChain(4);
    for (Lip* lip : m) lip->OneHeartNum = 3;
    Sign::RefreshCounter();
    const std::string k = c.kind;
    lp::Component* hazard = nullptr;
    if (k == "board") hazard = MakeHazard<Obsboard>("H");
    if (k == "knife") hazard = MakeHazard<Obsboard>("H", "knife");
    if (k == "hand") {
      auto* hand = MakeHazard<Obshand>("H");
      hand->handpos = engine().CreateObject("Grip", &hand->GetTransform());
      hazard = hand;
    }
    if (k == "pit") hazard = MakeHazard<Obspit>("H");
    sound.calls.clear();
    hazard->OnTriggerEnter(ColliderOf(m[c.hit]));
    ASSERT_EQ(model->Count(), 4 - c.gone);
    EXPECT_EQ(std::count(sound.calls.begin(), sound.calls.end(),
                         "oneshot " + std::string(c.sound) + " 1"),
              1);
    EXPECT_EQ(std::count(sound.calls.begin(), sound.calls.end(), "oneshot lose 1"), c.gone);
    const std::vector<std::string> labels = FloatLabels();
    EXPECT_NE(std::find(labels.begin(), labels.end(), "-" + std::to_string(3 * c.gone)),
              labels.end());
    EXPECT_GT(flash->color.a, 0.2f);
    Step(40);
    EXPECT_EQ(flash->color.a, 0.0f) << "the flash has faded";
  }
  // A chain of one is pushed back, not cut: no loss to tell.
  Reset();
  lp::Image* flash = engine().CreateObject(kLossFlashName)->AddComponent<lp::Image>();
  flash->color = {1, 0, 0, 0};
  std::vector<Lip*> one = MakeChain(1);
  const size_t labelsBefore = FloatLabels().size();
  MakeHazard<Obsboard>("H", "knife")->OnTriggerEnter(ColliderOf(one[0]));
  EXPECT_EQ(FloatLabels().size(), labelsBefore);
  EXPECT_EQ(flash->color.a, 0.0f);
  lp::Audio::SetBackend(nullptr);
}

TEST_F(HazardsTest, HazardsIgnoreLooseLips) {
  Lip* loose = MakeLip("Loose", G::Tag::LIPELSE, {0, 0, 0});
  MakeChain(2);
  MakeHazard<Obsboard>("Board")->OnTriggerEnter(ColliderOf(loose));
  MakeHazard<Obspit>("Pit")->OnTriggerEnter(ColliderOf(loose));
  EXPECT_TRUE(haptics.events.empty());
  EXPECT_FALSE(PushedBack());
}

TEST_F(HazardsTest, HandTakesOneMemberOntoItsGripAndHoldsTheRunner) {
  std::vector<Lip*> m = MakeChain(4);
  auto* hand = MakeHazard<Obshand>("Hand");
  lp::SceneObject* grip = engine().CreateObject("Grip", &hand->GetTransform());
  grip->GetTransform().SetPosition({4, 1, 7});
  hand->handpos = grip;
  hand->ani = hand->Owner().AddComponent<lp::Animator>();
  hand->OnTriggerEnter(ColliderOf(m[3]));
  EXPECT_EQ(Names(), (List{"M0", "M1", "M2"}));
  EXPECT_EQ(m[3]->GetTransform().Parent(), &grip->GetTransform());
  EXPECT_EQ(hand->ani->TriggerCount("get"), 1);
  EXPECT_FALSE(hand->GetComponent<lp::Collider>()->Enabled());
  EXPECT_TRUE(runner->ishandwait);
  EXPECT_FALSE(runner->isForward);
  Step();
  EXPECT_EQ(m[3]->GetTransform().Position(), glm::vec3(4, 1, 7));
  // The hold ends once more than 0.4 s have passed in the runner's own step.
  RunFrames(23);
  EXPECT_TRUE(runner->ishandwait);
  RunFrames(2);
  EXPECT_FALSE(runner->ishandwait);
  EXPECT_TRUE(runner->isForward);
}

TEST_F(HazardsTest, EverySecondHandHoldsTheRunnerAsLongAsTheFirst) {
  std::vector<Lip*> m = MakeChain(4);
  for (int hold = 0; hold < 2; ++hold) {
    SCOPED_TRACE(hold);
    auto* hand = MakeHazard<Obshand>(hold == 0 ? "Hand1" : "Hand2");
    hand->handpos = engine().CreateObject("Grip", &hand->GetTransform());
    hand->OnTriggerEnter(ColliderOf(m[static_cast<size_t>(3 - hold)]));
    ASSERT_TRUE(runner->ishandwait);
    RunFrames(20);  // 1/3 s
    EXPECT_TRUE(runner->ishandwait);
    EXPECT_FALSE(runner->isForward);
    RunFrames(10);
    EXPECT_FALSE(runner->ishandwait);
    EXPECT_TRUE(runner->isForward);
  }
}

TEST_F(HazardsTest, PitTakesEachMemberWhileMoreThanOneRemains) {
  std::vector<Lip*> m = MakeChain(4);
  auto* pit = MakeHazard<Obspit>("Pit");
  for (int i = 3; i >= 0; --i) pit->OnTriggerEnter(ColliderOf(m[static_cast<size_t>(i)]));
  EXPECT_EQ(Names(), (List{"M0"}));
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(m[static_cast<size_t>(i)]->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(m[static_cast<size_t>(i)]->GetComponent<lp::Rigidbody>()->useGravity);
  }
  EXPECT_TRUE(PushedBack());  // the last member was pushed back instead
  const float y = m[3]->GetTransform().Position().y;
  Step(30);
  EXPECT_LT(m[3]->GetTransform().Position().y, y - 1);  // dropped lips fall
  EXPECT_EQ(CountHaptic(lp::HapticEvent::Warning), 4u);
}

}  // namespace
