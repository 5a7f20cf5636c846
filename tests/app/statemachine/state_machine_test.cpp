/*
 * Tests the state machine and the touch handling built on it. States, events and services write to
 * one shared journal, so a single comparison covers both what happened and in which order. The
 * manager leaves the old state before entering the new one, and ObjectSetupState passes its client
 * to the services beside it. For touches, a simulated input source feeds the world, TouchInspector
 * raises an event by finger count, and RotateService turns its client on the three-finger one.
 * Components need a step of the world to start before they react.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TesmarGroup.StateMachine/application_state_manager.h"
#include "TesmarGroup.StateMachine/autostarter.h"
#include "TesmarGroup.StateMachine/object_setup_state.h"
#include "TesmarGroup.StateMachine/rotate_service.h"
#include "TesmarGroup.StateMachine/touch_inspector.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "runtime/input/input_source.h"
#include "tests/support/world/test_world.h"

using namespace engine;
using namespace TesmarGroup::StateMachine;

namespace {

// A service that writes what happens to it.
class RecordingService : public ServiceWrapper {
 public:
  // Must be set right after the component is added, since the methods below write through it
  // without a check.
  std::vector<std::string>* journal = nullptr;
  std::string name;
  // The base class call comes first so that the wrapper still receives its client; the journal
  // line is an addition to it.
  void SetClient(GameObject* client) override {
    ServiceWrapper::SetClient(client);
    journal->push_back(name + " client " + (client ? client->name() : "none"));
  }
  void EnableService() override { journal->push_back(name + " on"); }
  void DisableService() override { journal->push_back(name + " off"); }
};

class StateMachineTest : public ::testing::Test {
 protected:
  StateMachineTest() { tw.LoadEmptyScene(); }

  // Each state gets its own object and listeners. The name is captured by value because the
  // listeners run after this call has returned.
  template <class S = EmptyState>
  S* State(const std::string& name) {
    auto* state = GameObject::Create(name)->AddComponent<S>();
    state->onGoingInto.AddListener([this, name] { journal.push_back("into " + name); });
    state->onPassingFrom.AddListener([this, name] { journal.push_back("from " + name); });
    return state;
  }

  testkit::TestWorld tw{0.02};
  std::vector<std::string> journal;
};

// The repeated SetState(a) leaves no trace: a second entry would add "from A" and "into A" to the
// journal.
TEST_F(StateMachineTest, ChangesLeaveTheOldStateFirstAndTheSameStateIsIgnored) {
  auto* manager = ApplicationStateManager::Instance();
  auto* a = State("A");
  auto* b = State("B");
  manager->SetState(a);
  manager->SetState(a);
  manager->SetState(b);
  EXPECT_EQ(journal, (std::vector<std::string>{"into A", "from A", "into B"}));
  EXPECT_EQ(manager->GetState(), b);
}

// Entering activates the inactive client, and leaving does not switch it off again. All services
// receive the client before any is enabled, and all are disabled before the state reports that it
// was left.
TEST_F(StateMachineTest, ObjectSetupStateHandsItsClientToItsServicesWhileCurrent) {
  auto* client = GameObject::Create("Toy");
  client->SetActive(false);
  auto* setup = State<ObjectSetupState>("Setup");
  setup->Client = client;
  // The services are called in the order in which they are added, which the expected journal
  // relies on.
  for (const char* name : {"first", "second"}) {
    auto* service = setup->gameObject()->AddComponent<RecordingService>();
    service->journal = &journal;
    service->name = name;
  }
  auto* manager = ApplicationStateManager::Instance();
  manager->SetState(setup);
  EXPECT_TRUE(client->activeSelf());
  manager->SetState(State("Next"));
  EXPECT_TRUE(client->activeSelf());
  EXPECT_EQ(journal, (std::vector<std::string>{"into Setup", "first client Toy", "second client Toy", "first on",
                                               "second on", "first off", "second off", "from Setup", "into Next"}));
}

// A stored 0 still means a later start, because the presence of the key counts and not its value.
// With no state for the first start, the normal start state is entered instead.
TEST_F(StateMachineTest, AutostarterTellsTheFirstStartByThePresenceOfTheKey) {
  struct Case {
    const char* name;
    std::optional<int> stored;
    bool withFirstState;
    const char* entered;
  };
  const Case cases[] = {{"absent", std::nullopt, true, "into First"},
                        {"absent, no first-start state", std::nullopt, false, "into Later"},
                        {"stored 0", 0, true, "into Later"},
                        {"stored 1", 1, true, "into Later"}};
  for (const Case& c : cases) {
    journal.clear();
    PlayerPrefs::DeleteKey("FirstStart");
    if (c.stored) PlayerPrefs::SetInt("FirstStart", *c.stored);
    auto* holder = GameObject::Create("Autostart");
    // Inactive until the states are assigned, since the starter reads them when it starts in the
    // step below.
    holder->SetActive(false);
    auto* starter = holder->AddComponent<Autostarter>();
    starter->startState = State("Later");
    if (c.withFirstState) starter->startStateOnFirstStart = State("First");
    holder->SetActive(true);
    tw.Step();
    ASSERT_FALSE(journal.empty()) << c.name;
    EXPECT_EQ(journal.back(), c.entered) << c.name;  // after leaving the previous case's state
    // An absent key is stored as 1, even when no first-start state was given, and an existing
    // value stays as it was. The default of -1 would reveal a key that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("FirstStart", -1), c.stored.value_or(1)) << c.name;
  }
}

// The base class is built first, so the world already exists when the input source attaches to it.
class TouchTest : public StateMachineTest {
 protected:
  TouchTest() : source(tw.world()) {}
  runtime::InputSource source;
};

TEST_F(TouchTest, TheInspectorRaisesTheEventOfTheFingerCount) {
  auto* inspector = TouchInspector::Instance();
  std::vector<int> counts;
  inspector->OnOneTouch.Subscribe([&](const Touch&) { counts.push_back(1); });
  inspector->OnTwoTouch.Subscribe([&](const Touch&, const Touch&) { counts.push_back(2); });
  inspector->OnThreeTouch.Subscribe([&](const Touch&, const Touch&, const Touch&) { counts.push_back(3); });
  for (int fingers = 1; fingers <= 4; ++fingers) {
    counts.clear();
    // All fingers go down before the step, so the inspector does not see a smaller count on the
    // way.
    for (int f = 0; f < fingers; ++f) source.FingerDown(f, {100.0f * (f + 1), 500});
    tw.Step();
    for (int f = 0; f < fingers; ++f) source.FingerUp(f);
    // Two steps let the lifting fingers disappear, so that the next count starts from none.
    tw.Step(2);
    // Every frame with that many fingers down (or just lifting) raises the matching event only.
    if (fingers <= 3) {
      EXPECT_FALSE(counts.empty()) << fingers;
      EXPECT_EQ(std::count(counts.begin(), counts.end(), fingers), std::ssize(counts)) << fingers;
    } else {
      EXPECT_TRUE(counts.empty());
    }
  }
}

TEST_F(TouchTest, AThreeFingerSwipeToTheRightTurnsTheClientToTheLeft) {
  auto* client = GameObject::Create("Toy");
  auto* service = GameObject::Create("Services")->AddComponent<RotateService>();
  service->SetClient(client);
  tw.Step();  // the service starts and subscribes

  // The whole movement of 100 takes 0.02 s, one step of this world, and turns the client by 10
  // degrees.
  source.Play({.fingers = {{100, 500}, {200, 500}, {300, 500}}, .delta = {100, 0}, .seconds = 0.02});
  tw.Step(4);
  float y = client->localEulerAngles().y;
  // Angles are read as 0 to 360, so a turn of -10 appears as 350 and is brought back by
  // subtracting 360.
  if (y > 180) y -= 360;
  EXPECT_NEAR(y, -10, 1e-3);
}

// Covers a service that never had a client and a client whose service was destroyed. The first
// must log no warning or error, the second must leave the client unturned.
TEST_F(TouchTest, ARotationWithoutClientOrAfterItsServiceIsGoneDoesNothing) {
  std::vector<std::string> errors;
  int log = Debug::AddListener([&](LogLevel level, const std::string& text) {
    if (level != LogLevel::Info) errors.push_back(text);
  });
  auto* service = GameObject::Create("Services")->AddComponent<RotateService>();
  tw.Step();
  auto swipe = [&] {
    // The swipe lasts 0.1 s, five steps of 0.02, and eight steps see it through to the lift.
    source.Play({.fingers = {{100, 500}, {200, 500}, {300, 500}}, .delta = {100, 0}, .seconds = 0.1});
    tw.Step(8);
  };
  swipe();
  EXPECT_TRUE(errors.empty());

  auto* client = GameObject::Create("Toy");
  service->SetClient(client);
  Object::Destroy(service->gameObject());
  // The service goes away during this step; its subscription must go with it, or the next swipe
  // would call into a destroyed component.
  tw.Step();
  swipe();
  EXPECT_EQ(client->localEulerAngles().y, 0);
  EXPECT_EQ(TouchInspector::Instance()->OnThreeTouch.subscriberCount(), 0);
  // The listener refers to the local error list and must be removed before that list goes out of
  // scope.
  Debug::RemoveListener(log);
}

}  // namespace
