/*
 * Runs tweens and sequences on a world with fixed frames and checks values, callbacks and
 * lifetimes after a counted number of steps. A tween reads its start through a getter and writes
 * through a setter, and the installed engine advances it as the world steps. Handles let a test
 * pause, kill or complete a tween between frames or from inside its own callbacks. Values are
 * compared loosely in mid-flight and more tightly at the end.
 */
#include "platform/tweening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/devices/ease.h"
#include "runtime/devices/tween_engine.h"
#include "tests/support/world/test_world.h"

namespace {

using tween::Ease;
using tween::LoopType;

// Frames of 0.1 s so that timings read as whole frames.
class TweeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.LoadEmptyScene();
    tween::Tweening::Set(&engine);
    holder = engine::GameObject::Create("Holder");
  }
  void TearDown() override { tween::Tweening::Set(nullptr); }

  // Straight-line tween of a local variable, tied to the holder unless a target is given. It keeps
  // a reference to the value, which must outlive the tween or its killing.
  tween::Tween Linear(float& value, float end, double duration, engine::Object* target = nullptr) {
    return tween::To(
               target ? target : holder, [&value] { return value; }, [&value](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }

  // Declared before the engine, which is built from it; members are destroyed in reverse, so the
  // world also outlasts the engine.
  testkit::TestWorld world{0.1};
  runtime::TweenEngine engine{world.world()};
  engine::GameObject* holder = nullptr;
};

TEST_F(TweeningTest, FloatTweenFollowsTheClockAndCompletesOnce) {
  float value = 2;
  int completed = 0;
  auto t = Linear(value, 4, 1.0).OnComplete([&] { ++completed; });
  // Half of the second has passed: 2 + (4 - 2) * 0.5 = 3.
  world.Step(5);
  EXPECT_NEAR(value, 3.0f, 1e-4);  // starts from the value it found
  EXPECT_TRUE(t.IsActive());
  EXPECT_NEAR(t.Elapsed(), 0.5, 1e-9);
  world.Step(6);  // one frame spare: frame times are not exact tenths
  EXPECT_FLOAT_EQ(value, 4.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  world.Step(3);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweeningTest, DelayLoopsAndEases) {
  struct Case {
    LoopType type;
    int loops;
    int frames;  // after a 0.2 s delay
    float expected;
  };
  // 0 -> 1 over 0.4 s: Restart jumps back, Yoyo comes back, Incremental keeps climbing.
  const std::vector<Case> cases = {
      {LoopType::Restart, 3, 5, 0.25f},    {LoopType::Yoyo, 3, 5, 0.75f},        {LoopType::Yoyo, 2, 8, 0.0f},
      {LoopType::Incremental, 3, 6, 1.5f}, {LoopType::Incremental, 3, 12, 3.0f}, {LoopType::Restart, -1, 41, 0.25f},
  };
  // Five frames are one 0.4 s loop plus a quarter: Restart shows 0.25 and Yoyo, coming back, 0.75.
  // Six frames of Incremental give 1 + 0.5. With endless loops, 41 frames are ten loops and a
  // quarter.
  for (const auto& c : cases) {
    float value = 0;
    auto t = Linear(value, 1, 0.4).SetDelay(0.2).SetLoops(c.loops, c.type);
    world.Step(2);
    EXPECT_NEAR(value, 0.0f, 1e-4) << "still waiting its delay";
    world.Step(c.frames);
    EXPECT_NEAR(value, c.expected, 1e-4) << static_cast<int>(c.type) << " loops " << c.loops << " frames " << c.frames;
    // The value belongs to this pass of the loop, so a tween still running, such as the endless
    // one, must stop before it goes away.
    t.Kill();
  }
  // An eased tween reaches the same end; in between it follows the curve.
  float eased = 0;
  tween::To(
      holder, [&] { return eased; }, [&](float v) { eased = v; }, 1.f, 1.0)
      .SetEase(Ease::InQuad);
  world.Step(5);
  // The quadratic curve squares the progress: 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(eased, 0.25f, 1e-4);
  world.Step(6);
  EXPECT_FLOAT_EQ(eased, 1.0f);
  EXPECT_FLOAT_EQ(runtime::EaseValue(Ease::OutBounce, 1.f), 1.f);
  EXPECT_FLOAT_EQ(runtime::EaseValue(Ease::InOutBack, 0.f), 0.f);
}

TEST_F(TweeningTest, DestroyedTargetKillsItsTweensSilently) {
  auto* go = engine::GameObject::Create("Panel");
  int calls = 0, completed = 0;
  tween::To(
      go, [&] { return 0.f; }, [&](float) { ++calls; }, 1.f, 1.0)
      .OnComplete([&] { ++completed; });
  tween::DOLocalMove(go, {10, 0, 0}, 1.0);
  world.Step(2);
  ASSERT_GT(calls, 0);
  ASSERT_EQ(engine.activeCount(), 2);
  engine::Object::Destroy(go);
  world.Step();  // destroyed at the end of this frame
  // Taken after the frame that carries out the destruction, since the tween may still write during
  // it. Twenty more frames exceed its full second, so a survivor would write or complete.
  const int before = calls;
  world.Step(20);
  EXPECT_EQ(calls, before);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(engine.activeCount(), 0);
}

TEST_F(TweeningTest, VectorAndColourTweensMoveEveryComponent) {
  holder->localScale = {1, 1, 1};
  tween::DOScale(holder, {3, 5, 1}, 1.0).SetEase(Ease::Linear);
  // A type local to the test shows that tweening is not limited to the engine's own vectors.
  struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
  } colour;
  tween::To(
      holder, [&] { return colour; }, [&](Rgba c) { colour = c; }, Rgba{1, 0.5f, 0, 0}, 1.0)
      .SetEase(Ease::Linear);
  world.Step(5);
  EXPECT_NEAR(holder->localScale.x, 2.0f, 1e-4);
  EXPECT_NEAR(holder->localScale.y, 3.0f, 1e-4);
  EXPECT_NEAR(colour.g, 0.25f, 1e-4);
  EXPECT_NEAR(colour.a, 0.5f, 1e-4);
}

TEST_F(TweeningTest, SequencePlacesTweensIntervalsAndCallbacks) {
  float height = 0, alpha = 0;
  std::vector<std::string> log;
  auto seq = tween::NewSequence(holder);
  // Height runs from 0 to 0.3 s, alpha to 0.6, and the gap ends at 0.8. The inserted callback has
  // an absolute time and adds no length, so it fires before the one appended earlier.
  seq.Append(Linear(height, 10, 0.3))
      .Append(Linear(alpha, 1, 0.3))
      .AppendInterval(0.2)
      .AppendCallback([&] { log.push_back("end"); })
      .InsertCallback(0.3, [&] { log.push_back("grown"); })
      .OnComplete([&] { log.push_back("complete"); });
  EXPECT_NEAR(seq.Duration(), 0.8, 1e-9);
  world.Step(2);
  EXPECT_NEAR(height, 20.0f / 3, 1e-3);
  EXPECT_FLOAT_EQ(alpha, 0.0f);
  world.Step(2);
  EXPECT_FLOAT_EQ(height, 10.0f);
  // At 0.4 s alpha has used 0.1 of its 0.3 s.
  EXPECT_NEAR(alpha, 1.0f / 3, 1e-3);
  EXPECT_EQ(log, std::vector<std::string>{"grown"});
  EXPECT_NEAR(seq.Elapsed(false) / seq.Duration(false), 0.5, 1e-9);
  world.Step(5);
  EXPECT_FLOAT_EQ(alpha, 1.0f);
  // The last callback and the completion both fall at 0.8 s; the callback comes first.
  EXPECT_EQ(log, (std::vector<std::string>{"grown", "end", "complete"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweeningTest, SequenceLoopsRestartTheirChildrenAndJoinRunsTogether) {
  float a = 0, b = 0;
  int starts = 0;
  auto seq = tween::NewSequence();
  // Join starts b together with a, so one pass lasts 0.2 s, not 0.4. The callback at time zero
  // must run again on the second pass.
  seq.AppendCallback([&] { ++starts; }).Append(Linear(a, 1, 0.2)).Join(Linear(b, 2, 0.2)).SetLoops(2);
  world.Step(1);
  EXPECT_NEAR(a, 0.5f, 1e-4);
  EXPECT_NEAR(b, 1.0f, 1e-4);
  world.Step(2);  // second loop, half way again
  EXPECT_NEAR(a, 0.5f, 1e-4);
  EXPECT_EQ(starts, 2);
  world.Step(2);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, 2.0f);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweeningTest, UnscaledTimePauseAndKill) {
  float scaled = 0, unscaled = 0, paused = 0, killed = 0;
  auto* other = engine::GameObject::Create("Other");
  Linear(scaled, 1, 1.0);
  Linear(unscaled, 1, 1.0).SetUpdate(true);
  Linear(paused, 1, 1.0, other);
  engine::Time::SetTimeScale(0);
  // The return value counts the tweens affected; this object has one.
  EXPECT_EQ(tween::Pause(other), 1);
  world.Step(5);
  EXPECT_FLOAT_EQ(scaled, 0.0f);
  EXPECT_NEAR(unscaled, 0.5f, 1e-4);
  engine::Time::SetTimeScale(1);
  // Game time runs again, so a value still at zero shows the pause itself at work. After Play the
  // tween continues from where it stopped, without catching up.
  world.Step(2);
  EXPECT_FLOAT_EQ(paused, 0.0f);
  EXPECT_EQ(tween::Play(other), 1);
  world.Step(2);
  EXPECT_NEAR(paused, 0.2f, 1e-4);

  int completed = 0;
  auto t = Linear(killed, 8, 1.0).SetDelay(5).OnComplete([&] { ++completed; });
  t.Kill(true);  // jumps to the end, even during the delay
  EXPECT_FLOAT_EQ(killed, 8.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(t.IsActive());
  t.Pause();  // gone: nothing happens
}

TEST_F(TweeningTest, ZeroDurationAndNullService) {
  float v = 0;
  int completed = 0;
  Linear(v, 1, 0).OnComplete([&] { ++completed; });
  world.Step();
  EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_EQ(completed, 1);

  tween::Tweening::Set(nullptr);
  float untouched = 0;
  // With no service installed the handle is inactive, yet the chained calls still work and do
  // nothing.
  auto t = Linear(untouched, 1, 0.1).OnComplete([&] { ++completed; });
  world.Step(3);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FLOAT_EQ(untouched, 0.0f);
  EXPECT_EQ(completed, 1);
}

}  // namespace

// A callback that tries to extend the sequence it runs in (or a sequence nested in it)
// must not reshape the timeline being walked: the change is refused.
TEST_F(TweeningTest, PlayingSequencesAndTheirNestedSequencesRefuseChanges) {
  std::vector<std::string> log;
  auto seq = tween::NewSequence();
  seq.AppendCallback([&] {
    seq.AppendCallback([&] { log.push_back("late"); });
    log.push_back("first");  // reads its own capture after the attempt
  });
  seq.AppendInterval(0.3);
  world.Step(5);
  EXPECT_EQ(log, std::vector<std::string>{"first"});

  log.clear();
  auto outer = tween::NewSequence();
  auto inner = tween::NewSequence();
  float v = 0;
  inner.Append(Linear(v, 1, 0.2));
  const std::string nested = "nested";
  // The string is copied into the callback itself, so reading it after the refused change would
  // expose storage that had been moved or freed. The inner sequence refuses because the outer one
  // is playing it.
  inner.InsertCallback(0.1, [&, nested] {
    inner.AppendCallback([&] { log.push_back("late"); });
    log.push_back(nested);
  });
  outer.Append(inner);
  world.Step(4);
  EXPECT_EQ(log, std::vector<std::string>{"nested"});
  EXPECT_FALSE(outer.IsActive());
}

// A tween's own callbacks may kill or complete it: it then ends once, never twice and
// never by calling itself again.
TEST_F(TweeningTest, CallbacksThatKillOrCompleteTheirOwnTweenEndItOnce) {
  float a = 0, b = 0, c = 0;
  int completedA = 0, completedB = 0, completedC = 0, updatesB = 0;
  // Declared first so the callbacks can refer to them; they are assigned before the first step
  // runs a callback.
  tween::Tween ta, tb, tc;
  ta = Linear(a, 1, 0.2)
           .OnUpdate([&] {
             if (a >= 1) ta.Kill();
           })
           .OnComplete([&] { ++completedA; });
  tb = Linear(b, 1, 0.2)
           .OnUpdate([&] {
             if (++updatesB > 50) return;  // bounded even when the fault is there
             if (b >= 1) tb.Complete();
           })
           .OnComplete([&] { ++completedB; });
  // The counter stops endless recursion, so a failure shows as a wrong count rather than a stack
  // overflow.
  tc = Linear(c, 1, 0.2).OnComplete([&] {
    ++completedC;
    if (completedC < 50) tc.Complete();
  });
  world.Step(4);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_EQ(completedA, 0);  // killed by its update: no completion
  EXPECT_EQ(completedB, 1);
  EXPECT_LE(updatesB, 4);
  EXPECT_EQ(completedC, 1);
  EXPECT_FALSE(ta.IsActive() || tb.IsActive() || tc.IsActive());
}
