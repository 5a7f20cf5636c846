/*
 * Covers two singleton bases, one whose instance ends with its scene and one whose instance
 * survives a scene change, and the task managers that run posted actions on the world's frames.
 * Instance returns the existing component, finds a placed one or creates a named object. Actions
 * may be posted from another thread but run only when the world steps. Handles are used where an
 * object may be gone, because they can be tested after its destruction.
 */
#include "TesmarGroup.Utility/singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TesmarGroup.Utility/engine_task_manager.h"
#include "platform/engine/debug.h"
#include "tests/support/world/test_world.h"

using namespace engine;

namespace fixtures {

struct Local : TesmarGroup::Singleton<Local> {
  int awakes = 0;
  // Counts wake-ups, so a test can tell an instance that was returned again from one that was
  // woken twice.
  void OnAwake() override { ++awakes; }
};

struct Survivor : TesmarGroup::Utiles::Singleton<Survivor> {
  // Used for the object's name instead of the C++ type name, as the first test shows.
  static constexpr const char* FullName = "Fixtures.Survivor";
};

}  // namespace fixtures

namespace {

class SingletonTest : public ::testing::Test {
 protected:
  SingletonTest() {
    SceneManager::RegisterScene("A", [](Scene&) {});
    SceneManager::RegisterScene("B", [](Scene&) {});
    SceneManager::LoadScene("A");
    // The step completes the scene load, so objects created by the tests belong to scene A.
    w.Step();
    Debug::AddListener([this](LogLevel level, const std::string& text) {
      if (level == LogLevel::Error) errors.push_back(text);
    });
  }

  std::vector<std::string> errors;  // outlives the engine whose listener writes it
  testkit::TestWorld w{0.1};
};

TEST_F(SingletonTest, InstanceCreatesANamedObjectOnceAndFindsPlacedOnes) {
  auto* a = fixtures::Local::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject()->name(), "Singleton of fixtures::Local");
  EXPECT_EQ(fixtures::Local::Instance(), a);
  EXPECT_EQ(a->awakes, 1);
  EXPECT_EQ(fixtures::Survivor::Instance()->gameObject()->name(), "Singleton of Fixtures.Survivor");

  // A component already in the scene is the one found after the instance is gone.
  Object::Destroy(a->gameObject());
  // Destruction takes effect during this step, and only then can another component take the place
  // of the instance.
  w.Step();
  auto* placedObject = GameObject::Create("Placed");
  placedObject->SetActive(false);
  auto* placed = placedObject->AddComponent<fixtures::Local>();
  placedObject->SetActive(true);
  EXPECT_EQ(fixtures::Local::Instance(), placed);
}

TEST_F(SingletonTest, SceneUnloadEndsTheLocalInstanceButNotTheSurvivor) {
  auto* local = fixtures::Local::Instance();
  auto* survivor = fixtures::Survivor::Instance();
  Handle<fixtures::Local> oldLocal(local);
  Handle<fixtures::Survivor> oldSurvivor(survivor);
  SceneManager::LoadScene("B");
  w.Step();
  EXPECT_FALSE(oldLocal);
  ASSERT_TRUE(oldSurvivor);
  // The old instance went with scene A, so this creates a new one, which belongs to the scene that
  // is loaded now.
  auto* fresh = fixtures::Local::Instance();
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->gameObject()->scene(), SceneManager::GetSceneByName("B"));
  EXPECT_EQ(fixtures::Survivor::Instance(), oldSurvivor.Get());
}

TEST_F(SingletonTest, ADuplicateWakesOnceThenGoesAndLeavesItsObject) {
  auto* first = fixtures::Local::Instance();
  auto* other = GameObject::Create("Other");
  // Waking as the second instance marks this component for removal. OnAwake has already run by
  // then, and the first instance stays the registered one.
  auto* duplicate = other->AddComponent<fixtures::Local>();
  Handle<fixtures::Local> dup(duplicate);
  EXPECT_EQ(duplicate->awakes, 1);
  EXPECT_TRUE(dup) << "gone only at the end of the frame";
  w.Step();
  EXPECT_FALSE(dup);
  Handle<GameObject> otherHandle(other);
  EXPECT_TRUE(otherHandle);
  EXPECT_EQ(fixtures::Local::Instance(), first);
}

TEST_F(SingletonTest, DispatcherRunsPostedActionsInOrderAndSurvivesFailures) {
  auto* manager = EngineTaskManager::Instance();
  std::vector<int> ran;
  std::thread worker([manager, &ran] {
    for (int i = 0; i < 50; ++i) manager->Tasks += [&ran, i] { ran.push_back(i); };
  });
  // After the join all 50 actions are queued in order and the worker is done. They run in the step
  // below on this thread, so ran needs no lock.
  worker.join();
  manager->Tasks += [] { throw std::runtime_error("boom"); };
  manager->Tasks += [&] {
    ran.push_back(100);
    manager->Tasks += [&] { ran.push_back(101); };  // queued while draining: same frame
  };
  manager->Tasks -= [] {};  // removing does nothing
  // 50 from the worker, the throwing one and the one that pushes 100. The action for 101 is not
  // counted, as it is queued only while draining.
  EXPECT_EQ(manager->pendingCount(), 52u);
  w.Step();
  // Also 52, but made up differently: the throwing action adds nothing and the one queued during
  // the drain adds 101.
  ASSERT_EQ(ran.size(), 52u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_EQ(ran[50], 100);
  EXPECT_EQ(ran[51], 101);
  EXPECT_EQ(errors, (std::vector<std::string>{"std::runtime_error: boom"}));

  auto* utiles = TesmarGroup::Utiles::EngineTaskManager::Instance();
  bool after = false;
  utiles->Tasks += [] { throw std::invalid_argument("bad value"); };
  // Queued behind the failing action to show that an exception does not hold up the rest of the
  // queue in this variant either.
  utiles->Tasks += [&] { after = true; };
  w.Step();
  EXPECT_TRUE(after);
  EXPECT_EQ(errors.back(), "bad value") << "this variant logs the message only";
}

}  // namespace
