// Tweens: who wins on a shared property, exact timing through sequences and completion chains,
// eases, targets that die mid-tween, shakes, shortest-way rotation and killing by target.
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/transform.h"
#include "support/engine_fixture.h"

namespace {

using lp::Ease;
using lp::SceneObject;
namespace Tweens = lp::Tweens;

constexpr float kTolerance = 1e-4f;

class TweenTest : public lp::test::EngineFixture {
 protected:
  TweenTest() {
    object = engine().CreateObject("Target");
    other = engine().CreateObject("Other");
  }
  lp::Transform& T() { return object->GetTransform(); }
  float X() { return T().Position().x; }
  // Frames longer than the usual clamp, for stepping at coarse, exact intervals.
  void AllowLongFrames() {
    lp::EngineConfig config;
    config.maxFrameTime = 1.0f;
    RestartEngine(config);
    object = engine().CreateObject("Target");
    other = engine().CreateObject("Other");
  }

  SceneObject* object;
  SceneObject* other;
};

TEST_F(TweenTest, EveryEaseMapsZeroToZeroAndOneToOne) {
  const Ease eases[] = {Ease::Linear,     Ease::OutQuad, Ease::OutSine,   Ease::OutQuint,
                        Ease::OutElastic, Ease::InQuad,  Ease::InOutQuad, Ease::OutCubic};
  for (Ease ease : eases) {
    SCOPED_TRACE(static_cast<int>(ease));
    EXPECT_EQ(lp::ApplyEase(ease, 0.0f), 0.0f);
    EXPECT_EQ(lp::ApplyEase(ease, 1.0f), 1.0f);
    // Continuous at both ends: no jump in the first or last frame.
    EXPECT_NEAR(lp::ApplyEase(ease, 1e-4f), 0.0f, 0.01f);
    EXPECT_NEAR(lp::ApplyEase(ease, 1.0f - 1e-4f), 1.0f, 0.01f);
    // Out of range input clamps.
    EXPECT_EQ(lp::ApplyEase(ease, -0.5f), 0.0f);
    EXPECT_EQ(lp::ApplyEase(ease, 1.5f), 1.0f);
  }
}

TEST_F(TweenTest, OutQuadIsTheDefaultEase) {
  Tweens::MoveX(T(), 4.0f, 1.0f);
  Step(30);
  EXPECT_NEAR(X(), 4.0f * 0.75f, kTolerance);  // out-quad at half time is three quarters
}

TEST_F(TweenTest, TweenEndsOnTheFrameItsDurationIsReached) {
  struct Case {
    float duration;
    int frames;       // at 60 frames a second
    bool asSequence;  // two halves in a sequence
  };
  const Case cases[] = {{1.0f, 60, false}, {0.5f, 30, false}, {0.1f, 6, false}, {2.0f, 120, false},
                        {0.0f, 1, false},  {1.0f, 60, true},  {0.5f, 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << (c.asSequence ? " in a sequence" : ""));
    int frame = 0, completedAt = -1;
    float value = 0;
    auto make = [&](float d) -> lp::TweenHandle {
      return Tweens::Float(
          object, [&] { return value; }, [&](float v) { value = v; }, 1.0f, d);
    };
    if (c.asSequence) {
      lp::SequenceHandle s = Tweens::NewSequence();
      s.Append(make(c.duration / 2)).Append(make(c.duration / 2));
      s.OnComplete([&] { completedAt = frame; });
    } else {
      make(c.duration).OnComplete([&] { completedAt = frame; });
    }
    while (completedAt < 0 && frame < 300) {
      ++frame;
      Step();
    }
    EXPECT_EQ(completedAt, c.frames);
  }
}

TEST_F(TweenTest, LaterTweenOfTheSamePropertyWinsWhileBothRun) {
  // 1/64 s frames add up exactly, so the frame a tween ends in is known.
  const float dt = 1.0f / 64.0f;
  Tweens::MoveX(T(), 10.0f, 2.0f).SetEase(Ease::Linear);
  Step(32, dt);
  Tweens::MoveX(T(), -10.0f, 1.0f).SetEase(Ease::Linear);
  // The later tween starts from where the earlier one put the object in its first frame.
  const float from = 10.0f * (33.0f / 64.0f) / 2.0f;
  for (int frame = 33; frame <= 96; ++frame) {
    Step(1, dt);
    const float progress = static_cast<float>(frame - 32) / 64.0f;
    ASSERT_NEAR(X(), from + (-10.0f - from) * progress, kTolerance) << "frame " << frame;
  }
  EXPECT_NEAR(X(), -10.0f, kTolerance);
  Step(1, dt);  // the earlier one, still running, has the property again
  EXPECT_NEAR(X(), 10.0f * (97.0f / 64.0f) / 2.0f, kTolerance);
}

TEST_F(TweenTest, SequenceHandsLeftoverTimeToItsNextStep) {
  AllowLongFrames();
  bool done = false;
  lp::SequenceHandle s = Tweens::NewSequence();
  s.Append(Tweens::MoveX(T(), 1.0f, 1.0f).SetEase(Ease::Linear))
      .Append(Tweens::MoveX(T(), 2.0f, 1.0f).SetEase(Ease::Linear));
  s.OnComplete([&] { done = true; });
  const float expected[] = {0.3f, 0.6f, 0.9f, 1.2f, 1.5f, 1.8f, 2.0f};
  for (float x : expected) {
    Step(1, 0.3f);
    EXPECT_NEAR(X(), x, kTolerance);
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, ChainContinuedFromCompletionCallbacksKeepsExactTiming) {
  AllowLongFrames();
  int finished = 0;
  // Three legs of 1 s, each started by the previous one's callback.
  std::function<void(int)> leg = [&](int n) {
    Tweens::MoveX(T(), static_cast<float>(n + 1), 1.0f).SetEase(Ease::Linear).OnComplete([&, n] {
      ++finished;
      if (n < 2) leg(n + 1);
    });
  };
  leg(0);
  const float expected[] = {0.3f, 0.6f, 0.9f, 1.2f, 1.5f, 1.8f, 2.1f, 2.4f, 2.7f, 3.0f};
  for (float x : expected) {
    Step(1, 0.3f);
    EXPECT_NEAR(X(), x, kTolerance) << "after " << finished << " legs";
  }
  EXPECT_EQ(finished, 3);
}

TEST_F(TweenTest, SequenceCallbacksIntervalsAndJoinsRunInOrderAndOnTime) {
  std::vector<std::string> order;
  std::vector<double> at;
  auto note = [&](const char* what) {
    return [&, what] {
      order.push_back(what);
      at.push_back(engine().Now());
    };
  };
  lp::SequenceHandle s = Tweens::NewSequence();
  s.Append(Tweens::MoveX(T(), 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete(note("move")))
      .Join(Tweens::Scale(T(), 3.0f, 0.5f).SetEase(Ease::Linear))
      .AppendCallback(note("first"))
      .AppendInterval(0.25f)
      .AppendCallback(note("second"))
      .Append(Tweens::MoveX(other->GetTransform(), 1.0f, 0.25f).SetEase(Ease::Linear));
  s.OnComplete(note("sequence"));
  const float dt = 1.0f / 64.0f;  // adds up exactly
  Step(16, dt);                   // 0.25 s: the joined tweens run side by side
  EXPECT_NEAR(X(), 0.5f, kTolerance);
  EXPECT_NEAR(T().LocalScale().x, 2.0f, kTolerance);
  Step(64, dt);
  EXPECT_EQ(order, (std::vector<std::string>{"move", "first", "second", "sequence"}));
  EXPECT_EQ(at, (std::vector<double>{0.5, 0.5, 0.75, 1.0}));
  EXPECT_NEAR(other->GetTransform().Position().x, 1.0f, kTolerance);
}

TEST_F(TweenTest, TweenOfADestroyedTargetEndsSilently) {
  int callbacks = 0;
  Tweens::MoveX(T(), 5.0f, 1.0f).OnComplete([&] { ++callbacks; });
  float value = 0;
  lp::Component* component = other->AddComponent<lp::Component>();
  Tweens::Float(
      component, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
      .OnComplete([&] { ++callbacks; });
  lp::SequenceHandle s = Tweens::NewSequence();
  s.Append(Tweens::MoveZ(T(), 5.0f, 0.5f)).AppendCallback([&] { ++callbacks; });
  s.OnComplete([&] { ++callbacks; });
  Step(10);
  EXPECT_EQ(Tweens::ActiveCount(), 3u);
  lp::Destroy(object);
  lp::Destroy(component);
  Step(120);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, SequenceGoesOnWhenAFinishedStepsTargetDies) {
  bool done = false;
  lp::SequenceHandle s = Tweens::NewSequence();
  s.Append(Tweens::MoveX(T(), 1.0f, 0.25f))
      .AppendCallback([&] { lp::Destroy(object); })
      .Append(Tweens::MoveX(other->GetTransform(), 2.0f, 0.25f));
  s.OnComplete([&] { done = true; });
  Step(60);
  EXPECT_TRUE(done);
  EXPECT_NEAR(other->GetTransform().Position().x, 2.0f, kTolerance);
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndEndsExactlyWhereItStarted) {
  for (bool fadeOut : {false, true}) {
    SCOPED_TRACE(fadeOut);
    const glm::vec3 start(1.5f, -2.0f, 30.0f);
    T().SetLocalPosition(start);
    const float strength = 0.4f;
    Tweens::ShakePosition(T(), 0.5f, strength, 10, 90.0f, fadeOut);
    float largest = 0;
    for (int i = 0; i < 40; ++i) {
      Step();
      const float offset = glm::length(T().LocalPosition() - start);
      EXPECT_LE(offset, strength + 1e-5f);
      largest = std::max(largest, offset);
    }
    EXPECT_GT(largest, strength * 0.25f);  // it did shake
    EXPECT_EQ(T().LocalPosition(), start);
  }
}

TEST_F(TweenTest, RotationGoesTheShortestWay) {
  struct Case {
    float fromYaw, toYaw, midYaw;
  };
  const Case cases[] = {{0, 270, 315}, {350, 10, 0}, {10, 350, 0}, {0, 90, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromYaw << " -> " << c.toYaw);
    T().SetEulerAngles({0, c.fromYaw, 0});
    Tweens::Rotate(T(), {0, c.toYaw, 0}, 1.0f).SetEase(Ease::Linear);
    Step(30);
    float yaw = T().EulerAngles().y;
    if (yaw > 359.99f) yaw -= 360.0f;
    EXPECT_NEAR(yaw, c.midYaw, 0.05f);
    Step(30);
    const glm::quat expected = lp::QuatFromEuler({0, c.toYaw, 0});
    EXPECT_NEAR(std::abs(glm::dot(T().Rotation(), expected)), 1.0f, 1e-5f);
  }
}

// A handle outlives its tween: kept past the end (or past the end of the sequence that owns
// the step) it reads as not alive and killing it touches nothing, not even a newer tween.
TEST_F(TweenTest, HandleIsSafeAfterTheTweenEndsAndKillsOnlyWhileItRuns) {
  bool called = false;
  lp::TweenHandle done = Tweens::MoveX(T(), 1.0f, 0.1f);
  lp::TweenHandle running = Tweens::MoveY(T(), 5.0f, 1.0f).OnComplete([&] { called = true; });
  const lp::TweenHandle step = Tweens::MoveZ(T(), 3.0f, 0.2f);
  const lp::TweenHandle inSequence = step;
  Tweens::NewSequence().Append(step).AppendInterval(1.0f);
  EXPECT_NE(done.Id(), running.Id());
  EXPECT_TRUE(done.IsAlive() && running.IsAlive() && inSequence.IsAlive());
  Step(15);  // 0.25 s: the short one and the sequence's first step are over
  EXPECT_FALSE(done.IsAlive());
  EXPECT_FALSE(inSequence.IsAlive());
  EXPECT_TRUE(running.IsAlive());
  lp::TweenHandle newer = Tweens::MoveX(T(), 0.0f, 1.0f);
  done.Kill();  // ended: nothing happens, the newer tween runs on
  inSequence.Kill();
  EXPECT_TRUE(newer.IsAlive());
  const float y = T().Position().y;
  running.Kill();
  Step(90);
  EXPECT_FALSE(running.IsAlive());
  EXPECT_FALSE(called) << "a killed tween runs no callback";
  EXPECT_EQ(T().Position().y, y) << "a killed tween stops where it is";
  EXPECT_FALSE(lp::TweenHandle().IsAlive());
}

// Setting up through a handle kept past the end reaches nothing: no callback is ever run, a
// newer tween keeps its own set-up, and neither an ended tween nor one a sequence already owns
// is taken into another sequence.
TEST_F(TweenTest, SettingUpAnEndedTweenIsANoOp) {
  const lp::TweenHandle ended = Tweens::MoveX(T(), 1.0f, 0.1f);
  const lp::TweenHandle owned = Tweens::MoveY(T(), 1.0f, 0.5f);
  Tweens::NewSequence().Append(owned);
  Step(10);
  ASSERT_FALSE(ended.IsAlive());
  int late = 0;
  const lp::TweenHandle newer = Tweens::MoveX(T(), 3.0f, 0.1f).SetEase(Ease::Linear);
  ended.SetEase(Ease::OutElastic).SetLink(other).OnComplete([&] { ++late; });

  const lp::SequenceHandle second = Tweens::NewSequence();
  second.Append(ended).Append(owned).AppendCallback([&] { ++late; });
  EXPECT_EQ(log().Errors().size(), 2u) << "each refused hand-over is reported";
  Step(60);
  EXPECT_EQ(late, 1) << "only the second sequence's own callback ran";
  EXPECT_FALSE(newer.IsAlive());
  EXPECT_FLOAT_EQ(T().Position().x, 3.0f);
  EXPECT_FALSE(second.IsAlive());
  second.Append(Tweens::MoveZ(T(), 9.0f, 0.1f)).AppendInterval(1);  // an ended sequence
  Step(30);
  EXPECT_FLOAT_EQ(T().Position().z, 9.0f) << "the tween not taken runs on its own";
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatTargetsTweensWithoutCallbacks) {
  int callbacks = 0;
  Tweens::MoveX(T(), 5.0f, 1.0f).OnComplete([&] { ++callbacks; });
  Tweens::Scale(T(), 2.0f, 1.0f).OnComplete([&] { ++callbacks; });
  Tweens::MoveX(other->GetTransform(), 5.0f, 1.0f).OnComplete([&] { ++callbacks; });
  Step(10);
  const glm::vec3 frozen = T().Position();
  Tweens::KillTweensOf(*object);
  EXPECT_EQ(Tweens::ActiveCount(), 1u);
  Step(60);
  EXPECT_EQ(T().Position(), frozen);
  EXPECT_EQ(callbacks, 1);
  EXPECT_NEAR(other->GetTransform().Position().x, 5.0f, kTolerance);
}

}  // namespace
