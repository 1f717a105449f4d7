// The door to the live level: open while its controller lives, closed once the controller is
// gone, taken over by the next level's controller; the helpers read as absent while it is shut.
#include "core/GameFlow.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "chain/ModelList.h"
#include "core/G.h"
#include "support/engine_fixture.h"

namespace {

// The rooms read the phase; only the class deriving from PlayState moves it.
static_assert(!std::is_assignable_v<Phase&, GamePhase>, "the phase is written through SetPhase");
static_assert(!std::is_copy_assignable_v<Phase>);
static_assert(std::is_convertible_v<const Phase&, GamePhase>, "and read as a GamePhase");

// A controller that only opens the door and counts the calls it gets.
class FakeFlow : public lp::Component, public PlayState, public GameFlow {
 public:
  int gameOvers = 0;
  using PlayState::SetPhase;

  void Awake() override { Open(*this, this); }
  void GameEnd(lp::SceneObject*) override {}
  void GameOver() override { ++gameOvers; }
  void WinHandOver(const std::string&) override {}
  void ShowProgress(float) override {}
  lp::SceneObject* ChainFront() const override { return nullptr; }
  lp::Transform* CounterTransform() const override { return nullptr; }
  bool ResultShown() const override { return false; }
  void NextLevel() override {}
  void ReloadLevel() override {}
  void ShowSettings() override {}
  void FlyCoins(int32_t, int32_t, glm::vec3) override {}
  void DelayAction(float, std::function<void()>) override {}
};

class GameFlowTest : public lp::test::EngineFixture {
 protected:
  FakeFlow* OpenLevel(int32_t level) {
    FakeFlow* flow = engine().CreateObject("Flow")->AddComponent<FakeFlow>();
    flow->curLevel = level;
    flow->SetPhase(GamePhase::Play);
    return flow;
  }
};

TEST_F(GameFlowTest, ReadsAsAbsentUntilALevelOpensAndAfterItsControllerIsGone) {
  G::LevelNum = 9;
  const auto expectShut = [] {
    EXPECT_EQ(GameFlow::Live(), nullptr);
    EXPECT_EQ(GameFlow::State(), nullptr);
    EXPECT_FALSE(GameFlow::InPhase(GamePhase::Play));
    EXPECT_FALSE(GameFlow::InPhase(GamePhase::Prepare)) << "no phase at all, not the default";
    EXPECT_EQ(GameFlow::Part(&PlayState::model), nullptr);
    EXPECT_EQ(GameFlow::CurrentLevel(), 9) << "the game-wide level";
    EXPECT_FALSE(GameFlow::IsCurrent(GameFlow::CurrentLevelHandle()));
  };
  {
    SCOPED_TRACE("before");
    expectShut();
  }

  FakeFlow* flow = OpenLevel(4);
  ASSERT_EQ(GameFlow::Live(), flow);
  EXPECT_EQ(GameFlow::State(), static_cast<const PlayState*>(flow));
  EXPECT_TRUE(GameFlow::InPhase(GamePhase::Play));
  EXPECT_EQ(GameFlow::CurrentLevel(), 4);
  GameFlow::Live()->GameOver();
  EXPECT_EQ(flow->gameOvers, 1);

  engine().Destroy(&flow->Owner());
  Step();
  SCOPED_TRACE("after");
  expectShut();
}

// A reward held for one level must not act on the next: the handle names the controller that
// was live when it was taken.
TEST_F(GameFlowTest, ALevelHandleIsCurrentOnlyWhileItsOwnControllerIsLive) {
  FakeFlow* first = OpenLevel(1);
  const GameFlow::LevelHandle held = GameFlow::CurrentLevelHandle();
  EXPECT_TRUE(GameFlow::IsCurrent(held));

  engine().Destroy(&first->Owner());
  Step();
  FakeFlow* second = OpenLevel(2);
  EXPECT_EQ(GameFlow::Live(), second);
  EXPECT_FALSE(GameFlow::IsCurrent(held));
  EXPECT_TRUE(GameFlow::IsCurrent(GameFlow::CurrentLevelHandle()));
  EXPECT_FALSE(GameFlow::IsCurrent(GameFlow::LevelHandle())) << "an empty handle is no level";
}

}  // namespace
