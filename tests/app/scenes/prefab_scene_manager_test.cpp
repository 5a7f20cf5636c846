/*
 * Checks how template scenes are loaded, switched, unloaded and destroyed through the manager's
 * static calls. A load makes an inactive instance and activates it a frame later; switches asked
 * for meanwhile wait in a queue. The tests issue calls, step the world until nothing is loading or
 * queued, and then compare the scene records with the recorded order of switches. The later tests
 * send view messages instead and follow them through a listener controller to the same manager.
 */
#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"

#include <gtest/gtest.h>

#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"
#include "TesmarGroup.PrefabScenes.ViewListeners/view_listener_controller.h"
#include "TesmarGroup.PrefabScenes/prefab_scene_manager_interface.h"
#include "platform/engine/debug.h"
#include "platform/engine/resources.h"
#include "platform/ui_views.h"
#include "tests/support/world/test_world.h"

namespace {

using TesmarGroup::PrefabScenes::PrefabScene;

// A, B and C get templates in the fixture. Lost and NoPath are listed so that loading them fails,
// each in its own way.
constexpr const char* kCatalogue = R"({"AllScenesData": {"_scenesList": [
  {"sceneName": "A", "scenePath": "Screens/A"}, {"sceneName": "B", "scenePath": "Screens/B"},
  {"sceneName": "C", "scenePath": "Screens/C"}, {"sceneName": "Lost", "scenePath": "Screens/Lost"},
  {"sceneName": "NoPath", "scenePath": ""}]}})";

// Registers the catalogue text before a test first touches the manager, which reads it on first
// use. Switches are recorded as name:action, such as "A:activate".
class ManagerTest : public ::testing::Test {
 protected:
  ManagerTest() {
    tw.LoadEmptyScene("Main");
    for (const char* name : {"A", "B", "C"})
      engine::Resources::Register(std::string("Screens/") + name,
                                  [](engine::GameObject& root) { root.AddComponent<PrefabScene>(); });
    engine::Resources::RegisterText("PrefabSceneManager", kCatalogue);
    engine::SceneManager::AddTemplateSceneListener(
        [this](const std::string& name, const std::string& action) { switches.push_back(name + ":" + action); });
    engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
  }

  static CustomScenePtr Record(const std::string& name) { return PrefabSceneManager::Instance()->AllScenes()[name]; }
  // A name without a record counts as inactive, so this can also be asked about scenes the
  // catalogue does not know.
  static bool Active(const std::string& name) {
    auto record = Record(name);
    return record && record->IsActiveScene();
  }
  // Until every switch has run, bounded.
  void Settle() {
    // Both conditions are needed: the queue is already empty while the last switch is still
    // enabling its scene. The limit of 60 frames turns a stuck queue into a failure.
    EXPECT_TRUE(
        tw.StepUntil([] { return !PrefabSceneManager::loadingNow() && PrefabSceneManager::queuedCount() == 0; }, 60));
  }
  bool Logged(const std::string& needle) const {
    for (auto& line : log)
      if (line.find(needle) != std::string::npos) return true;
    return false;
  }

  // The records outlive the engine whose listeners write them.
  std::vector<std::string> switches;
  std::vector<std::string> log;
  // Members are destroyed in reverse order, so the world must stay declared after the vectors.
  testkit::TestWorld tw;
};

TEST_F(ManagerTest, AnInstanceStartsInactiveAndIsActivatedAFrameLater) {
  PrefabSceneManager::LoadScene("A");
  EXPECT_TRUE(PrefabSceneManager::loadingNow());
  auto record = Record("A");
  // Stops at the frame in which the instance exists but is not yet active, which leaves room to
  // add the enable listener before the activation it counts.
  ASSERT_TRUE(tw.StepUntil([&] { return record->Scene() != nullptr; }, 10));
  EXPECT_FALSE(record->Scene()->ActiveSelf());
  int enables = 0;
  record->Scene()->OnEnableEvent.AddListener([&] { ++enables; });
  Settle();
  EXPECT_TRUE(Active("A"));
  EXPECT_EQ(enables, 1);
  EXPECT_EQ(PrefabSceneManager::currentScenes().size(), 1u);
  EXPECT_EQ(switches, std::vector<std::string>{"A:activate"});
}

TEST_F(ManagerTest, ASecondSwitchWaitsForTheEnablingAndTheLastExclusiveSwitchWins) {
  PrefabSceneManager::LoadScene("A");
  PrefabSceneManager::LoadScene("B");
  // A is being enabled, so B's switch is held back and not merged with it. Both run in order: A is
  // shown, then hidden, then B is shown.
  EXPECT_EQ(PrefabSceneManager::queuedCount(), 1u);
  Settle();
  EXPECT_FALSE(Active("A"));
  EXPECT_TRUE(Active("B"));
  EXPECT_EQ(switches, (std::vector<std::string>{"A:activate", "A:deactivate", "B:activate"}));
}

TEST_F(ManagerTest, SwitchingToTheActiveSceneOnlyDeactivatesTheOthersAndLetsTheNextActionRun) {
  PrefabSceneManager::LoadScene("A");
  PrefabSceneManager::LoadSceneAdditive("B");
  Settle();
  ASSERT_TRUE(Active("A") && Active("B"));
  // Forgets the switches that set the stage, so the comparison below covers the second part only.
  switches.clear();

  // A is already active, so only B has to go. Nothing is enabled and the manager is free again at
  // once, which lets C start without queueing.
  PrefabSceneManager::LoadScene("A");
  EXPECT_FALSE(PrefabSceneManager::loadingNow());  // no enabling started
  PrefabSceneManager::LoadSceneAdditive("C");
  EXPECT_TRUE(PrefabSceneManager::loadingNow());  // ran at once
  Settle();
  EXPECT_TRUE(Active("A"));
  EXPECT_FALSE(Active("B"));
  EXPECT_TRUE(Active("C"));
  EXPECT_EQ(switches, (std::vector<std::string>{"B:deactivate", "C:activate"}));
}

TEST_F(ManagerTest, UnloadAllDuringAnEnablingDropsTheQueueAndLeavesTheInstanceInactive) {
  PrefabSceneManager::LoadScene("A");
  PrefabSceneManager::LoadScene("B");
  // Drops B from the queue and calls off the activation A is waiting for. A's instance has still
  // been made, but it stays inactive.
  PrefabSceneManager::UnloadAllScenes();
  EXPECT_EQ(PrefabSceneManager::queuedCount(), 0u);
  Settle();
  // A few more frames, so an activation that came late after all would show.
  tw.Step(3);
  ASSERT_TRUE(Record("A")->Scene());
  EXPECT_FALSE(Active("A"));
  EXPECT_FALSE(Record("B")->Scene());  // its switch never ran
  EXPECT_TRUE(PrefabSceneManager::currentScenes().empty());
  EXPECT_TRUE(switches.empty());

  // The instance is kept and shown by the next switch.
  PrefabScene* kept = Record("A")->Scene();
  PrefabSceneManager::LoadScene("A");
  Settle();
  EXPECT_TRUE(Active("A"));
  // The same pointer shows that the kept instance was activated instead of a new one being made.
  EXPECT_EQ(Record("A")->Scene(), kept);
}

TEST_F(ManagerTest, UnloadAllDeactivatesEveryCurrentScene) {
  PrefabSceneManager::LoadScene("A");
  PrefabSceneManager::LoadSceneAdditive("B");
  Settle();
  // One unloaded scene goes inactive at once, without stepping, and can be loaded again next to A.
  // UnloadAllScenes then has two current scenes to turn off.
  PrefabSceneManager::UnloadScene("B");
  EXPECT_FALSE(Active("B"));
  PrefabSceneManager::LoadSceneAdditive("B");
  Settle();
  PrefabSceneManager::UnloadAllScenes();
  EXPECT_FALSE(Active("A"));
  EXPECT_FALSE(Active("B"));
}

TEST_F(ManagerTest, AGivenRecordWhoseNameIsKnownIsNotUsed) {
  // The record claims the name A but carries another template. The catalogue's own record wins, so
  // this one never gets an instance.
  auto other = std::make_shared<CustomScene>("A", engine::Resources::Load("Screens/C"));
  PrefabSceneManager::LoadScene(other, false);
  Settle();
  EXPECT_NE(Record("A"), other);
  EXPECT_FALSE(other->Scene());
  ASSERT_TRUE(Active("A"));
  EXPECT_EQ(Record("A")->Scene()->gameObject()->name(), "A");  // made from Screens/A
}

TEST_F(ManagerTest, DestroyedCatalogueScenesComeBackFreshAndRunTimeRecordsAreForgotten) {
  PrefabSceneManager::LoadScene("A");
  Settle();
  // A handle reads false once its object is destroyed, where a plain pointer would tell nothing.
  engine::Handle<PrefabScene> first = Record("A")->Scene();
  PrefabSceneManager::DestroyScene("A");
  PrefabSceneManager::LoadScene("A");  // the same frame: the old instance is on its way out
  Settle();
  tw.Step();
  // The new load must not pick up the instance that is being destroyed. The first handle is dead,
  // A is active, and the recorded order shows a second activation after the destroy.
  EXPECT_FALSE(first);
  ASSERT_TRUE(Active("A"));
  EXPECT_EQ(switches, (std::vector<std::string>{"A:activate", "A:destroy", "A:activate"}));

  // R is not in the catalogue; its record enters the manager's list through this load. Destroying
  // R removes the record, while A's record stays because it came from the catalogue.
  auto runTime = std::make_shared<CustomScene>("R", engine::Resources::Load("Screens/C"));
  PrefabSceneManager::LoadScene(runTime, true);
  Settle();
  EXPECT_TRUE(runTime->IsActiveScene());
  PrefabSceneManager::DestroyScene("R");
  EXPECT_FALSE(PrefabSceneManager::Instance()->AllScenes().Contains("R"));
  PrefabSceneManager::DestroyScene("A");
  EXPECT_TRUE(PrefabSceneManager::Instance()->AllScenes().Contains("A"));
  PrefabSceneManager::DestroyScene("Never");  // not current: nothing happens
}

TEST_F(ManagerTest, FailedSwitchesAreLoggedAndTheQueueGoesOn) {
  struct Case {
    const char* name;
    const char* logged;
  } cases[] = {
      {"Unknown", "No template scene is named \"Unknown\""},
      {"Lost", "file by path: \"Screens/Lost\" is not found"},
      {"NoPath", "SceneName or ScenePath is null or empty"},
  };
  for (auto& c : cases) {
    // Cleared for each case, so a message left by an earlier case cannot satisfy the check.
    log.clear();
    PrefabSceneManager::LoadScene(c.name);
    // Queued behind the switch that fails. A becoming active is the proof that a failure does not
    // block what follows.
    PrefabSceneManager::LoadSceneAdditive("A");
    Settle();
    EXPECT_TRUE(Logged(c.logged)) << c.name;
    EXPECT_FALSE(Active(c.name)) << c.name;
    EXPECT_TRUE(Active("A")) << c.name;
    // Turns A off, so the next case has to activate it afresh.
    PrefabSceneManager::UnloadAllScenes();
  }
}

TEST(ManagerAssetTest, AMissingOrUnreadableManagerAssetIsLogged) {
  for (const char* text : {"", "{\"AllScenesData\": 3}"}) {
    std::vector<std::string> log;  // outlives the engine whose log writes it
    testkit::TestWorld tw;
    tw.LoadEmptyScene("Main");
    // Text that begins with its terminator registers nothing, so the manager finds no asset. The
    // other text is valid JSON, but has a number where an object is expected. Both must end in the
    // same log line and without an instance.
    if (*text) engine::Resources::RegisterText("PrefabSceneManager", text);
    engine::Debug::AddListener([&](engine::LogLevel, const std::string& line) { log.push_back(line); });
    PrefabSceneManager::LoadScene("A");
    tw.Step(2);
    EXPECT_NE(std::find(log.begin(), log.end(), "Setup scene manager"), log.end()) << text;
    EXPECT_EQ(PrefabSceneManager::Instance(), nullptr);
  }
}

// Adds an object that listens to view messages. It is kept inactive until both components are on
// it, so neither is enabled before the other exists.
class ViewListenerTest : public ManagerTest {
 protected:
  ViewListenerTest() {
    auto* go = engine::GameObject::Create("Listeners");
    go->SetActive(false);
    interface = go->AddComponent<TesmarGroup::PrefabScenes::PrefabSceneManagerInterface>();
    controller = go->AddComponent<TesmarGroup::PrefabScenes::ViewListenerController>();
    go->SetActive(true);
  }
  // Delivers the message directly, so the listeners have acted by the time it returns; only the
  // scene loading still needs frames.
  static void Send(const std::string& kind, const std::string& name) {
    ui::Views::Messages().Invoke(ui::ViewMessage{"General", name, kind, nullptr});
  }
  TesmarGroup::PrefabScenes::PrefabSceneManagerInterface* interface = nullptr;
  TesmarGroup::PrefabScenes::ViewListenerController* controller = nullptr;
};

TEST_F(ViewListenerTest, MatchingMessagesActInListOrder) {
  using TesmarGroup::PrefabScenes::BehaviourOnInvoke;
  TesmarGroup::PrefabScenes::PrefabSceneViewListener show;
  show.ViewCategory = "General";
  show.ViewName = "Menu";
  show.OnInvoke = BehaviourOnInvoke::LoadScene;
  show.SceneName = "A";
  show.ShowLoadingScreen = true;
  show.LoadingScreenDuration = 2;
  // Copied from show, so it has the same view and scene and differs in the kind of message, the
  // action and the loading screen.
  auto hide = show;
  hide.ViewBehaviorType = "hide";
  hide.OnInvoke = BehaviourOnInvoke::UnloadScene;
  hide.ShowLoadingScreen = false;
  auto other = show;
  other.ViewName = "Other";
  other.OnInvoke = BehaviourOnInvoke::AdditiveLoadScene;
  other.SceneName = "B";
  other.ShowLoadingScreen = false;
  controller->listeners = {show, hide, other};

  // Kinds must match as a whole: "shown" does not count as "show".
  Send("shown", "Menu");  // a kind no listener names
  Settle();
  EXPECT_TRUE(switches.empty());

  Send("show", "Menu");
  // The loading screen has its task as soon as the message is sent, before the scene is up, and
  // the task is named after the scene.
  auto& tasks = TesmarGroup::LoadingScreen::LoadingScreenManager::Instance()->tasks();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]->TaskName, "LoadingScreenFor_A");
  Settle();
  EXPECT_TRUE(Active("A"));

  // Loaded additively, so A is still active until the hide message unloads it. The unloading needs
  // no frames.
  Send("show", "Other");
  Settle();
  Send("hide", "Menu");
  EXPECT_FALSE(Active("A"));
  EXPECT_TRUE(Active("B"));

  // A disabled controller hears nothing.
  controller->SetEnabled(false);
  // A was unloaded above and would come back if this message were heard.
  Send("show", "Menu");
  Settle();
  EXPECT_FALSE(Active("A"));
}

TEST_F(ViewListenerTest, AFailingListenerIsLoggedAndTheMessageGoesOn) {
  TesmarGroup::PrefabScenes::PrefabSceneViewListener hide;
  hide.ViewBehaviorType = "hide";
  hide.ViewCategory = "General";
  hide.ViewName = "Menu";
  hide.OnInvoke = TesmarGroup::PrefabScenes::BehaviourOnInvoke::UnloadScene;
  hide.SceneName = "A";
  controller->listeners = {hide};
  // Takes the place of the catalogue the fixture registered.
  engine::Resources::RegisterText("PrefabSceneManager", "not JSON");  // read on first use, which is now
  // The manager's failure must stay inside the controller, which logs it with the view's category
  // and name followed by the cause.
  EXPECT_NO_THROW(Send("hide", "Menu"));
  EXPECT_TRUE(Logged("The view listener General/Menu failed: Setup scene manager"));
}

}  // namespace
