/*
 * Times the two job queues, one built on routines and one on async runs, then a delayed task and a
 * component that forwards calls to an animator. MakeQueue gives each job a listener that records
 * its index and the time, and the tests compare these records after stepping the world. Frames
 * last 0.1 s, so a wait can end up to a frame late and the time checks allow for that. The queues
 * differ mainly in what happens when their object is deactivated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TesmarGroup.Utility.Jobs/job_queue.h"
#include "TesmarGroup.Utility/animator_extension.h"
#include "TesmarGroup.Utility/delayed_task.h"
#include "platform/engine/debug.h"
#include "tests/support/world/test_world.h"

using namespace engine;
using namespace TesmarGroup::Utility::Jobs;

namespace {

class JobsTest : public ::testing::Test {
 protected:
  JobsTest() { w.LoadEmptyScene(); }

  // A queue configured while its object is inactive, as design-time fields are set before
  // the engine wakes the component.
  template <class Q>
  Q* MakeQueue(TimeToStart start, std::vector<float> delays, bool activate = true) {
    auto* go = GameObject::Create("Jobs");
    // Activation wakes the component and may start a run, so the start flags and jobs have to be
    // in place before it.
    go->SetActive(false);
    auto* q = go->AddComponent<Q>();
    q->start = start;
    for (size_t i = 0; i < delays.size(); ++i) {
      Job job(delays[i]);
      // The index is captured by value and belongs to the delay's place in the list, so a job can
      // still be recognised after a shuffle.
      job.onJob.AddListener([this, i] { raised.push_back({static_cast<int>(i), Time::time()}); });
      q->jobQueue.push_back(std::move(job));
    }
    if (activate) go->SetActive(true);
    return q;
  }

  std::vector<std::pair<int, double>> raised;  // job index, time
  // Declared after raised and therefore destroyed before it, so the job listeners never outlive
  // the vector they write to.
  testkit::TestWorld w{0.1};
};

TEST_F(JobsTest, CyclingQueueOfTwoRaisesAtOneThreeAndFourSeconds) {
  for (int kind = 0; kind < 2; ++kind) {
    raised.clear();
    JobQueue* q = kind == 0 ? static_cast<JobQueue*>(MakeQueue<CoroutineJobQueue>(TimeToStart::Start, {1, 2}))
                            : MakeQueue<AsyncJobQueue>(TimeToStart::Start, {1, 2});
    // Set after activation but before the first step, which is early enough for a run that begins
    // with Start.
    q->isCycle = true;
    // The delays 1 and 2 give raises at 1, 3 and 4 s, and the next would come at 6. The extra 0.35
    // s covers three waits that each end a frame late.
    w.StepFor(4.35);
    std::vector<int> order;
    for (auto& [i, t] : raised) order.push_back(i);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0})) << "kind " << kind;
    ASSERT_EQ(raised.size(), 3u);
    const double start = raised[0].second - 1;
    EXPECT_NEAR(raised[1].second - start, 3, 0.15) << "kind " << kind;
    EXPECT_NEAR(raised[2].second - start, 4, 0.25) << "kind " << kind;
    // A cycling queue would go on writing to raised during the next pass, so it is destroyed and a
    // step lets that take effect.
    Object::Destroy(q->gameObject());
    w.Step();
  }
}

TEST_F(JobsTest, AwakeAndOnEnableStartTwoIndependentRuns) {
  MakeQueue<CoroutineJobQueue>(TimeToStart::Awake | TimeToStart::OnEnable, {1});
  MakeQueue<AsyncJobQueue>(TimeToStart::Awake | TimeToStart::OnEnable, {1});
  w.StepFor(1.5);
  // Two queues with two runs each raise their single job four times.
  EXPECT_EQ(raised.size(), 4u);
}

TEST_F(JobsTest, StopJobsOnDisableEndsAsyncRunsAtTheNextJobAndCoroutineRunsAtOnce) {
  auto* async = MakeQueue<AsyncJobQueue>(TimeToStart::Start, {1, 1, 1});
  auto* routine = MakeQueue<CoroutineJobQueue>(TimeToStart::Start, {1, 1, 1});
  async->stopJobsOnDisable = true;
  routine->stopJobsOnDisable = true;
  w.StepFor(0.5);
  async->gameObject()->SetActive(false);
  routine->gameObject()->SetActive(false);
  w.StepFor(0.3);
  // Active again before the first delay ends: the async run raises, the routine is gone.
  async->gameObject()->SetActive(true);
  routine->gameObject()->SetActive(true);
  // The clock now goes from 0.8 to 2.4 s, so the async run raises its jobs at about 1 and 2 s.
  // Reactivation does not bring the routine back, so both records belong to the async queue.
  w.StepFor(1.6);
  ASSERT_EQ(raised.size(), 2u) << "the async run goes on while the routine stopped";
  async->gameObject()->SetActive(false);
  // The third delay ends at about 3 s, while the object is inactive, and that is when the async
  // run notices and ends.
  w.StepFor(1);
  async->gameObject()->SetActive(true);
  w.StepFor(2);
  EXPECT_EQ(raised.size(), 2u) << "deactivated during the delay: that job is not raised and the run is over";

  // Without the flag an async run goes on while inactive.
  raised.clear();
  auto* keepsGoing = MakeQueue<AsyncJobQueue>(TimeToStart::Start, {0.5});
  // This step lets the run begin; the object is switched off only afterwards.
  w.Step();
  keepsGoing->gameObject()->SetActive(false);
  w.StepFor(1);
  EXPECT_EQ(raised.size(), 1u);
}

TEST_F(JobsTest, DegenerateCyclesNeverSpinAndShuffleKeepsTheJobs) {
  auto* empty = MakeQueue<AsyncJobQueue>(TimeToStart::Start, {});
  empty->isCycle = true;
  auto* zero = MakeQueue<AsyncJobQueue>(TimeToStart::Start, {0, 0});
  zero->isCycle = true;
  // An empty cycle has nothing to wait for and must still give way, or this call would not return.
  // Two jobs without delay in 11 frames make about 22 raises, and the limits allow 9 to 12 cycles.
  w.Step(11);
  EXPECT_GE(raised.size(), 18u);
  EXPECT_LE(raised.size(), 24u) << "one cycle per frame at most";
  Object::Destroy(zero->gameObject());
  w.Step();

  raised.clear();
  auto* shuffled = MakeQueue<CoroutineJobQueue>(TimeToStart::None, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
  shuffled->shuffleJobQueue = true;
  // With None, activation starts nothing, so shuffleJobQueue can still be set before this explicit
  // start.
  shuffled->StartJobsEditor();
  w.StepFor(1);
  std::vector<int> order;
  for (auto& [i, t] : raised) order.push_back(i);
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(JobsTest, FocusFlagsStartOnTheirOwnKind) {
  MakeQueue<AsyncJobQueue>(TimeToStart::OnApplicationUnfocus, {0});
  // No step follows: a job without delay is raised inside the focus change itself, and regaining
  // focus adds nothing.
  Application::SetFocus(false);
  Application::SetFocus(true);
  EXPECT_EQ(raised.size(), 1u);
}

TEST_F(JobsTest, ResetTaskStopsOnlyTheLatestTimer) {
  auto* go = GameObject::Create("Delayed");
  auto* d = go->AddComponent<TesmarGroup::Utility::DelayedTask>();
  std::vector<double> fired;
  d->task.AddListener([&] { fired.push_back(Time::time()); });
  d->StartTask();
  d->StartTask(0.5f);
  // Cancels the 0.5 s timer started last. The earlier one, with its default delay, still fires,
  // which is why the time is near 1.1.
  d->ResetTask();
  w.StepFor(2);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_NEAR(fired[0], 1.1, 0.11);
  d->StartTask(0.3f);
  w.StepFor(0.5);
  EXPECT_EQ(fired.size(), 2u);
}

TEST_F(JobsTest, AnimatorExtensionDrivesTheAnimatorOnItsObject) {
  auto* go = GameObject::Create("Animated");
  auto* ext = go->AddComponent<TesmarGroup::Utility::AnimatorExtension>();
  std::vector<std::string> errors;
  int id = Debug::AddListener([&](LogLevel l, const std::string& t) {
    if (l == LogLevel::Error) errors.push_back(t);
  });
  ext->SetTrue("Open");  // no animator yet
  EXPECT_EQ(errors.size(), 1u);
  // The listener refers to the local errors vector and so must not stay registered beyond this
  // test.
  Debug::RemoveListener(id);

  // Added after the extension, so the extension has to look for its animator when called, not just
  // when it wakes.
  auto* animator = go->AddComponent<Animator>();
  ext->defaultParameter = "Open";
  ext->SetTrueToDefaultParameter();
  EXPECT_TRUE(animator->GetBool("Open"));
  ext->InvertToDefaultParameter();
  EXPECT_FALSE(animator->GetBool("Open"));
  // A parameter that was not set before reads as false, so inverting it gives true.
  ext->InvertBool("Other");
  EXPECT_TRUE(animator->GetBool("Other"));
  ext->SetIntToDefaultParameter(4);
  EXPECT_EQ(animator->GetInteger("Open"), 4);
  ext->SetFloatToDefaultParameter(0.25f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Open"), 0.25f);
  ext->SetTriggerToDefaultParameter();
  EXPECT_TRUE(animator->GetTrigger("Open"));
  ext->ResetTriggerToDefaultParameter();
  EXPECT_FALSE(animator->GetTrigger("Open"));
  EXPECT_EQ(ext->Animator(), animator);
}

}  // namespace
