/*
 * Checks coroutine tasks: when they start, in which part of a frame they resume, how results and
 * errors travel up a chain, and how waiting ones are cancelled or freed. A task does nothing until
 * it is started; it then runs to its first await, and each step of the world resumes those that
 * are due. Tests count steps to pin down the frame of each resumption. Guard objects inside the
 * coroutines show when their frames are destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

class TasksTest : public ::testing::Test {
 protected:
  // Frames of 0.1 s, so a delay of one second takes ten steps at normal speed.
  testkit::TestWorld w{0.1};
};

Task<int> Twice(int v) {
  co_await NextFrame();
  co_return v * 2;
}

Task<int> Sum() {
  int a = co_await Twice(1);
  int b = co_await Twice(10);
  co_return a + b;
}

TEST_F(TasksTest, TasksAwaitTasksOneFrameAtATime) {
  auto t = Sum();
  EXPECT_FALSE(t.IsDone()) << "lazy until started";
  // Start runs into Twice(1) and stops at its NextFrame. The first step gives a = 2 and goes on to
  // wait in Twice(10); the second gives b = 20, so the sum is 22.
  t.Start();
  w.Step();
  EXPECT_FALSE(t.IsDone());
  w.Step();
  ASSERT_TRUE(t.IsDone());
  EXPECT_EQ(t.Result(), 22);
}

Task<void> Fails() {
  co_await NextFrame();
  throw std::runtime_error("boom");
}

Task<std::string> Catches() {
  try {
    co_await Fails();
  } catch (const std::exception& e) { co_return std::string(e.what()); }
  // Reached only if Fails did not throw, so a lost error shows up as a wrong result.
  co_return "";
}

TEST_F(TasksTest, ErrorsReachTheAwaitingTaskAndDetachedErrorsAreLogged) {
  auto t = Catches();
  t.Start();
  w.Step(2);
  ASSERT_TRUE(t.IsDone());
  EXPECT_EQ(t.Result(), "boom");

  std::vector<std::string> errors;
  int id = Debug::AddListener([&](LogLevel l, const std::string& text) {
    if (l == LogLevel::Error) errors.push_back(text);
  });
  // Nobody awaits this task, so its error can only go to the log. The label has to appear there
  // along with the message.
  Fails().Forget("background job");
  w.Step(2);
  Debug::RemoveListener(id);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  EXPECT_NE(errors[0].find("background job"), std::string::npos);
}

// Coroutine bodies take what they use as parameters: a capturing lambda that is
// called at once would leave its captures behind in a destroyed closure.
Task<void> LogAfter(std::vector<std::string>* log, std::string tag, double seconds, bool real) {
  if (real)
    co_await WaitForSecondsRealtime(seconds);
  else
    co_await WaitForSeconds(seconds);
  log->push_back(tag + "@" + std::to_string(Time::frameCount()));
}

TEST_F(TasksTest, DelaysInScaledAndRealTime) {
  std::vector<std::string> log;
  auto scaled = LogAfter(&log, "scaled", 1.0, false);
  auto real = LogAfter(&log, "real", 1.0, true);
  w.Step();  // frame 1 at t=0
  scaled.Start();
  real.Start();
  // Both waits begin at frame 1. Real time gains 0.1 s a frame and reaches 1 s at frame 11; scaled
  // time gains 0.05 s and needs 20 frames, so it ends at frame 21.
  Time::SetTimeScale(0.5);
  w.Step(10);  // real 1 s at frame 11; scaled only 0.5 s
  EXPECT_EQ(log, (std::vector<std::string>{"real@11"}));
  w.Step(10);
  EXPECT_EQ(log, (std::vector<std::string>{"real@11", "scaled@21"}));
}

TEST_F(TasksTest, ConditionsAndEndOfFrame) {
  struct Late : Component {
    std::vector<std::string>* log;
    void LateUpdate() override { log->push_back("late"); }
  };
  std::vector<std::string> log;
  GameObject::Create("L")->AddComponent<Late>()->log = &log;
  bool flag = false;
  // Captures nothing and takes pointers instead, because this closure is gone after the statement
  // while the coroutine lives on.
  auto t = [](bool* flag, std::vector<std::string>* log) -> Task<void> {
    co_await WaitUntil([flag] { return *flag; });
    log->push_back("condition");
    co_await EndOfFrame();
    log->push_back("end");
  }(&flag, &log);
  t.Start();
  w.Step(3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "condition"), 0);
  // Discards the "late" entries of the waiting frames, leaving just the frame in which the
  // condition holds.
  log.clear();
  flag = true;
  w.Step();
  // The condition is tested before LateUpdate, and the end of the frame comes after it, all within
  // one step.
  EXPECT_EQ(log, (std::vector<std::string>{"condition", "late", "end"}));
}

// A local of this type counts the destruction of the coroutine frame that holds it, whether the
// body finished or was dropped while waiting.
struct Guard {
  int* destroyed;
  ~Guard() { ++*destroyed; }
};

// Never finishes by itself, so its guard can only go when the suspended frame is destroyed from
// outside.
Task<void> Forever(int* steps, int* destroyed) {
  Guard g{destroyed};
  for (;;) {
    ++*steps;
    co_await NextFrame();
  }
}

Task<void> Outer(int* steps, int* destroyed) {
  Guard g{destroyed};
  co_await Forever(steps, destroyed);
}

TEST_F(TasksTest, RoutinesStopWithTheirComponentAndFreeTheWholeChain) {
  // Three ways to stop a routine: disabling its component, deactivating the object, and destroying
  // the object.
  for (int how = 0; how < 3; ++how) {
    struct Owner : Component {};
    auto* go = GameObject::Create("Owner");
    auto* owner = go->AddComponent<Owner>();
    int steps = 0, destroyed = 0;
    Coroutine c = owner->StartCoroutine(Outer(&steps, &destroyed));
    w.Step(3);
    EXPECT_TRUE(c.running());
    if (how == 0) owner->SetEnabled(false);
    if (how == 1) go->SetActive(false);
    if (how == 2) Object::Destroy(go);
    // Destruction waits for the end of a frame, so steps may still rise in that case. The count is
    // therefore taken only after these steps.
    w.Step(3);
    const int after = steps;
    w.Step(3);
    EXPECT_EQ(steps, after) << "case " << how;
    // One guard belongs to Outer and one to the Forever it awaits.
    EXPECT_EQ(destroyed, 2) << "both frames of the chain are freed, case " << how;
    EXPECT_FALSE(c.running());
  }
}

Task<void> Ticker(std::vector<std::string>* log, std::string name, int frames, std::vector<Task<void>>* spawn) {
  for (int i = 0; i < frames; ++i) {
    log->push_back(name + std::to_string(Time::frameCount()));
    // The new task is started from inside a running one, while the waiting tasks are being
    // resumed.
    if (spawn && i == 1) spawn->emplace_back(Ticker(log, "late", 2, nullptr)).Start();
    co_await NextFrame();
  }
}

TEST_F(TasksTest, EveryWaitingChainResumesOncePerFrameInOrderAndNewOnesJoinNextFrame) {
  std::vector<std::string> log;
  std::vector<Task<void>> spawned;
  // Room set aside in advance keeps the vector from moving its tasks when one is added during a
  // step.
  spawned.reserve(4);
  auto a = Ticker(&log, "a", 3, nullptr);
  auto b = Ticker(&log, "b", 3, &spawned);
  auto c = Ticker(&log, "c", 1, nullptr);
  a.Start();
  b.Start();
  c.Start();
  // Start already ran each body to its first await and logged frame 0; those entries are dropped.
  log.clear();
  w.Step(3);
  // Started within b's turn, the new task logs late1 at once, then waits for frame 2 like the
  // others instead of being resumed twice in frame 1. Frame 3 only lets the loops end.
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "late1", "a2", "b2", "late2"}));
  EXPECT_TRUE(c.IsDone());
  EXPECT_TRUE(a.IsDone());
  EXPECT_TRUE(spawned.at(0).IsDone());
}

TEST_F(TasksTest, ATaskDroppedWhileWaitingIsNeverResumed) {
  int steps = 0, destroyed = 0;
  {
    auto t = Outer(&steps, &destroyed);
    t.Start();
    w.Step(2);
  }
  // Dropping the outer task at the end of the scope frees the inner one it was awaiting as well.
  EXPECT_EQ(destroyed, 2);
  const int after = steps;
  w.Step(3);
  EXPECT_EQ(steps, after);
}

TEST_F(TasksTest, RoutineStoppingItsOwnComponentFromInside) {
  struct Owner : Component {};
  auto* owner = GameObject::Create("Owner")->AddComponent<Owner>();
  int after = 0;
  owner->StartCoroutine([](Owner* o, int* after) -> Task<void> {
    co_await NextFrame();
    // The body is running at this moment, so it carries on to the next await; it is never resumed
    // from there, and the increment is not reached.
    o->SetEnabled(false);  // stops this very routine
    co_await NextFrame();
    ++*after;
  }(owner, &after));
  w.Step(4);
  EXPECT_EQ(after, 0);
}

TEST_F(TasksTest, DelayIsCancellable) {
  CancellationTokenSource source;
  bool cancelled = false, finished = false;
  auto t = [](CancellationToken token, bool* finished, bool* cancelled) -> Task<void> {
    try {
      // Delays are given in milliseconds. This one would need 30 frames, so after 5 steps only
      // cancelling can end it.
      co_await Delay(3000, token);
      *finished = true;
    } catch (const OperationCanceledException&) { *cancelled = true; }
  }(source.Token(), &finished, &cancelled);
  t.Start();
  w.Step(5);
  source.Cancel();
  // The task sees the cancellation as an exception thrown from its await, checked here after one
  // more step.
  w.Step();
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(finished);

  bool done = false;
  auto plain = [](bool* done) -> Task<void> {
    co_await Delay(300);
    *done = true;
  }(&done);
  plain.Start();
  w.Step(2);  // 0.2 s
  EXPECT_FALSE(done);
  // The third step brings the total to 0.3 s, which completes the delay of 300 within that same
  // step.
  w.Step(1);
  EXPECT_TRUE(done);
}

}  // namespace
