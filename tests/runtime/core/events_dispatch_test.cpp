/*
 * Checks how callbacks are delivered: listener lists edited during a raise, actions posted from
 * other threads, and handles whose target goes away. An event test changes the list from inside a
 * callback, then raises again to see when the change takes effect. Posted actions and object
 * destruction both wait for TestWorld::Step, so those tests look at the state once before the step
 * and once after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

TEST(Events, DesignTimeEventRaisesEveryListenerEvenWhenOneEditsTheList) {
  UnityEvent<int> ev;
  std::vector<int> got;
  ev.AddListener([&](int v) { got.push_back(v); });
  ev.AddListener([&](int v) {
    got.push_back(v * 10);
    ev.RemoveAllListeners();
  });
  // The first raise records 2 and 20, and its second listener empties the list. The raise with 3
  // therefore finds nobody, and neither 3 nor 30 may appear.
  ev.Invoke(2);
  ev.Invoke(3);
  EXPECT_EQ(got, (std::vector<int>{2, 20}));
}

// Listeners that content set up keep their place among those code adds, and a raise that empties
// the list still reaches every listener it started with.
TEST(Events, ContentAndCodeListenersAreRaisedInTheOrderTheyWereAdded) {
  UnityEvent<int> ev;
  // Static storage lets the captureless invoke lambda reach the list. It also outlives the test
  // body, so it is cleared before use in case the test is repeated in one process.
  static std::vector<std::string> got;
  got.clear();
  auto content = [](const char* name) {
    ContentListener<int> l;
    l.invoke = [](const ContentListener<int>& self, int v) {
      got.push_back(std::get<std::string>(self.fixed) + std::to_string(v));
    };
    l.fixed = std::string(name);
    return l;
  };
  ev.AddListener([](int v) { got.push_back("code" + std::to_string(v)); });
  ev.AddContentListener(content("first"));
  ev.AddListener(nullptr);  // an empty callback is skipped
  ev.AddListener([&](int v) {
    got.push_back("clear" + std::to_string(v));
    ev.RemoveAllListeners();
  });
  ev.AddContentListener(content("last"));
  // The empty callback does count as one of the five; it is passed over only when raising, which
  // is why a raise leaves four entries.
  EXPECT_EQ(ev.listenerCount(), 5);
  ev.Invoke(1);
  ev.Invoke(2);
  EXPECT_EQ(got, (std::vector<std::string>{"code1", "first1", "clear1", "last1"}));
  EXPECT_EQ(ev.listenerCount(), 0);
}

TEST(Events, SubscribersMayComeAndGoWhileRaisingAndBoundOnesEndWithTheirComponent) {
  testkit::TestWorld w;
  Event<> ev;
  int plain = 0, bound = 0, late = 0;
  // Declared before subscribing because the callback needs its own id. The capture is by
  // reference, so it reads the value assigned after Subscribe has returned.
  Event<>::Id self = 0;
  self = ev.Subscribe([&] {
    ++plain;
    ev.Unsubscribe(self);
    ev.Subscribe([&] { ++late; });  // joins for the next raise only
  });
  struct View : Component {};
  auto* view = GameObject::Create("View")->AddComponent<View>();
  ev.Subscribe(view, [&] { ++bound; });
  ev.Invoke();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(bound, 1);
  EXPECT_EQ(late, 0);
  // This only asks for destruction; the step below carries it out and so ends the bound
  // subscription.
  Object::Destroy(view->gameObject());
  w.Step();
  ev.Invoke();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(bound, 1) << "a destroyed view is never called";
  EXPECT_EQ(late, 1);
  // Of three subscriptions, the first removed itself and the bound one ended with its view,
  // leaving the one added during the first raise.
  EXPECT_EQ(ev.subscriberCount(), 1);
}

TEST(MainThreadQueue, ActionsFromOtherThreadsRunOnTheMainThreadInOrder) {
  testkit::TestWorld w;
  constexpr int kThreads = 4, kEach = 500;
  // One list per posting thread, since order is checked within a thread and not between threads.
  // The actions run on one thread, so the lists need no lock.
  std::vector<std::vector<int>> seen(kThreads);
  int offMain = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        MainThread::Post([&, t, i] {
          if (!MainThread::IsMainThread()) ++offMain;
          seen[t].push_back(i);
        });
    });
  // Joining first ensures that all 2000 actions are queued before the single step that must run
  // them.
  for (auto& th : threads) th.join();
  EXPECT_TRUE(seen[0].empty()) << "nothing runs before the frame";
  w.Step();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), size_t(kEach));
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
  }
  EXPECT_EQ(offMain, 0);
}

TEST(MainThreadQueue, AFailingActionIsLoggedAndTheNextStillRunsThisFrame) {
  testkit::TestWorld w;
  std::vector<std::string> errors;
  int id = Debug::AddListener([&](LogLevel l, const std::string& text) {
    if (l == LogLevel::Error) errors.push_back(text);
  });
  bool second = false, queuedWhileDraining = false;
  MainThread::Post([] { throw std::runtime_error("bad action"); });
  MainThread::Post([&] {
    second = true;
    MainThread::Post([&] { queuedWhileDraining = true; });
  });
  w.Step();
  // Removed before the assertions, because the listener refers to a local list and a failed ASSERT
  // returns from the test early.
  Debug::RemoveListener(id);
  EXPECT_TRUE(second);
  // The inner action was posted while the queue was being run, and the same step must still reach
  // it.
  EXPECT_TRUE(queuedWhileDraining);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bad action"), std::string::npos);
}

TEST(Handles, ReadEmptyOnceTheTargetIsDestroyed) {
  testkit::TestWorld w;
  struct C : Component {};
  auto* parent = GameObject::Create("P");
  auto* child = GameObject::Create("Child", parent);
  Handle<C> c = child->AddComponent<C>();
  Handle<GameObject> hc = child;
  Object::Destroy(parent);
  // Destroying the parent takes the child too, but the child's handles stay readable until the
  // step ends the frame.
  EXPECT_TRUE(c);
  w.Step();
  EXPECT_FALSE(c);
  EXPECT_FALSE(hc);
  EXPECT_EQ(c.Get(), nullptr);
}

}  // namespace
