/*
 * Checks when component hooks run and how objects, scenes, templates, placement and contacts
 * behave around them. Recorder components append their tag and hook name to one shared list, and
 * tests clear it between actions so that each comparison covers a single stretch. Steps of the
 * test world drive the frame hooks, deferred destruction and scene loads. The first step carries
 * no time, so tests that need fixed steps take that one first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/world/test_world.h"

using namespace engine;

namespace {

// Shared by all Recorder instances, so the order between different components shows as well as the
// order within one. The fixture clears it before each test.
std::vector<std::string> g_calls;

// Overrides each hook under test with a log entry. The tag tells instances apart when several live
// in one test.
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "r") : _tag(std::move(tag)) {}
  void Awake() override { g_calls.push_back(_tag + ".Awake"); }
  void OnEnable() override { g_calls.push_back(_tag + ".OnEnable"); }
  void Start() override { g_calls.push_back(_tag + ".Start"); }
  void FixedUpdate() override { g_calls.push_back(_tag + ".FixedUpdate"); }
  void Update() override { g_calls.push_back(_tag + ".Update"); }
  void LateUpdate() override { g_calls.push_back(_tag + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(_tag + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(_tag + ".OnDestroy"); }
  void OnApplicationQuit() override { g_calls.push_back(_tag + ".Quit"); }
  void OnApplicationFocus(bool f) override { g_calls.push_back(_tag + (f ? ".Focus" : ".Unfocus")); }

 private:
  std::string _tag;
};

// Has no frame hooks: must not be visited by the frame phases.
class Passive : public Component {};

class HooksTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  // Frames of 0.02 s match one fixed step, so after the first frame each step gives exactly one
  // FixedUpdate unless a test changes the clock or the time scale.
  testkit::TestWorld w{0.02};
};

TEST_F(HooksTest, EngineOrderFromCreationToDestruction) {
  auto* go = GameObject::Create("A");
  go->AddComponent<Recorder>();
  // Awake and OnEnable run inside AddComponent, without a frame; Start waits for the first step.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  g_calls.clear();
  w.Step();  // first frame has no time, so no fixed step
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
  g_calls.clear();
  w.Step();  // 0.02 s: exactly one fixed step, before Update
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  g_calls.clear();
  Object::Destroy(go);
  EXPECT_TRUE(g_calls.empty()) << "destruction waits for the end of the frame";
  // A handle can still be taken after Destroy was asked for, and it reads full until the frame
  // ends.
  Handle<GameObject> handle(go);
  EXPECT_TRUE(handle);
  w.Step();
  // The doomed object still gets a complete frame. OnDisable and OnDestroy follow LateUpdate, and
  // OnDisable comes first.
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
  EXPECT_FALSE(handle);
  EXPECT_TRUE(handle == nullptr);
}

TEST_F(HooksTest, DisableAndEnableComponentAndObject) {
  auto* go = GameObject::Create("A");
  auto* r = go->AddComponent<Recorder>();
  w.Step();
  g_calls.clear();
  r->SetEnabled(false);
  w.Step();
  // The step adds nothing after OnDisable: a disabled component gets no frame hooks.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable"}));
  g_calls.clear();
  r->SetEnabled(true);
  go->SetActive(false);
  go->SetActive(true);
  // These calls take effect at once, with no step between them. Waking happens once in a
  // component's life, so enabling again gives OnEnable without another Awake.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnEnable", "r.OnDisable", "r.OnEnable"}));
  EXPECT_TRUE(go->activeInHierarchy());
}

TEST_F(HooksTest, InactiveObjectWakesOnFirstActivationAndChildrenFollowParent) {
  auto* parent = GameObject::Create("P");
  parent->SetActive(false);
  auto* child = GameObject::Create("C", parent);
  // The parent is inactive, so even Awake is held back, although the child itself is marked
  // active.
  child->AddComponent<Recorder>("c");
  w.Step();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  w.Step();
  // Start comes before the first FixedUpdate. The earlier step used up the frame without time, so
  // this one carries 0.02 s and includes a fixed step.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.FixedUpdate", "c.Update",
                                               "c.LateUpdate"}));
  EXPECT_EQ(parent->Find("C"), child);
  EXPECT_EQ(child->path(), "P/C");
}

TEST_F(HooksTest, FixedStepsFollowScaledTime) {
  auto* go = GameObject::Create("A");
  go->AddComponent<Recorder>();
  // Frames of 0.05 s do not divide evenly into steps of 0.02 s, so the remainder has to carry over
  // between frames. Dropping it would give 2 steps a frame and 20 in all instead of 25.
  w.clock().SetFrameSeconds(0.05);
  w.Step();  // no time on the first frame
  g_calls.clear();
  w.Step(10);  // 0.5 s of frames: 25 fixed steps
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.FixedUpdate"), 25);
  // At scale zero no scaled time passes, so fixed steps stop while Update still runs once per
  // frame. Unscaled time keeps its 0.05 s.
  Time::SetTimeScale(0);
  g_calls.clear();
  w.Step(5);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.FixedUpdate"), 0);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.Update"), 5);
  EXPECT_DOUBLE_EQ(Time::deltaTime(), 0.0);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 0.05, 1e-9);
}

TEST_F(HooksTest, TemplateWakesAfterTheWholeTreeIsBuilt) {
  struct Sibling : Component {};
  struct Looker : Component {
    bool sawSibling = false;
    // A is created before B. If A woke as soon as the component was added, Find("B") would have
    // nothing to return, so the lookup works only once the whole template is built.
    void Awake() override { sawSibling = gameObject()->parent()->Find("B")->GetComponent<Sibling>() != nullptr; }
  };
  Resources::Register("UI/Panel", [](GameObject& root) {
    GameObject::Create("A", &root)->AddComponent<Looker>();
    GameObject::Create("B", &root)->AddComponent<Sibling>();
  });
  auto* holder = GameObject::Create("Holder");
  GameObject* panel = Resources::Instantiate("UI/Panel", holder);
  ASSERT_NE(panel, nullptr);
  // The new object is named after the last part of the template's path.
  EXPECT_EQ(panel->name(), "Panel");
  EXPECT_EQ(panel->parent(), holder);
  EXPECT_TRUE(panel->Find("A")->GetComponent<Looker>()->sawSibling);
  EXPECT_EQ(Resources::Load("UI/Missing"), nullptr);

  // The request must not be finished on return, even for a registered template; it completes while
  // the world steps, here within the limit of 5.
  auto request = Resources::LoadAsync("UI/Panel");
  EXPECT_FALSE(request.isDone());
  ASSERT_TRUE(w.StepUntil([&] { return request.isDone(); }, 5));
  EXPECT_NE(request.asset(), nullptr);
}

TEST_F(HooksTest, ScenesSingleAdditiveAndSurvivors) {
  SceneManager::RegisterScene("One", [](Scene&) { GameObject::Create("InOne")->AddComponent<Recorder>("one"); });
  SceneManager::RegisterScene("Two", [](Scene&) { GameObject::Create("InTwo")->AddComponent<Recorder>("two"); });
  std::vector<std::string> sceneEvents;
  SceneManager::AddSceneListener(
      [&](const std::string& n, const std::string& a) { sceneEvents.push_back(n + ":" + a); });

  auto* survivor = GameObject::Create("Survivor");
  survivor->AddComponent<Recorder>("s");
  // Takes the object out of reach of scene unloading; the single load of Two further down puts
  // this to the test.
  DontDestroyOnLoad(survivor);

  SceneManager::LoadScene("One");
  w.Step();
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "One");
  // An additive load keeps One loaded and leaves it the active scene.
  auto op = SceneManager::LoadSceneAsync("Two", LoadSceneMode::Additive);
  w.Step();
  EXPECT_TRUE(op.isDone());
  EXPECT_NE(SceneManager::GetSceneByName("One"), nullptr);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "One");
  g_calls.clear();
  SceneManager::LoadScene("Two");  // single: One and the additive Two go
  w.Step();
  // The log was cleared just before the single load, so this entry can only come from that load
  // and not from an earlier one.
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "one.OnDestroy"), g_calls.end());
  EXPECT_EQ(std::find(g_calls.begin(), g_calls.end(), "s.OnDestroy"), g_calls.end());
  EXPECT_EQ(SceneManager::GetSceneByName("One"), nullptr);
  EXPECT_NE(SceneManager::FindFirstObjectOfType<Recorder>(), nullptr);
  EXPECT_TRUE(survivor->activeInHierarchy());
  // The world starts in a scene called Untitled. Loading One unloads it, which must be the first
  // event heard.
  EXPECT_EQ(sceneEvents.front(), "Untitled:destroy");
  EXPECT_NE(std::find(sceneEvents.begin(), sceneEvents.end(), "One:load"), sceneEvents.end());
  EXPECT_NE(std::find(sceneEvents.begin(), sceneEvents.end(), "One:destroy"), sceneEvents.end());
}

TEST_F(HooksTest, FindFirstActiveLooksPastADisabledOneInTheSameTree) {
  auto* root = GameObject::Create("Root");
  // Only the component is disabled. The object stays active, so the search has to go on into its
  // children.
  root->AddComponent<Recorder>("root")->SetEnabled(false);
  auto* inChild = GameObject::Create("Child", root)->AddComponent<Recorder>("child");
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Recorder>(), inChild);
}

TEST_F(HooksTest, AnObjectMarkedToSurviveWhileItsSceneIsBuiltWakesAndSurvives) {
  SceneManager::RegisterScene("Boot", [](Scene&) {
    auto* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Recorder>("keeper");
    // Called while the scene is still being built, before the keeper has woken. The move must not
    // lose its pending Awake.
    DontDestroyOnLoad(keeper);
  });
  SceneManager::RegisterScene("Next", [](Scene&) {});
  SceneManager::LoadScene("Boot");
  w.Step();
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "keeper.Awake"), g_calls.end());
  SceneManager::LoadScene("Next");
  w.Step(2);
  EXPECT_EQ(std::find(g_calls.begin(), g_calls.end(), "keeper.OnDestroy"), g_calls.end());
  // Boot is gone by now, so the search has to cover the scene that holds surviving objects too.
  auto* keeper = SceneManager::FindFirstObjectOfType<Recorder>();
  ASSERT_NE(keeper, nullptr);
  EXPECT_TRUE(keeper->gameObject()->activeInHierarchy());
  EXPECT_EQ(keeper->gameObject()->scene()->name(), "DontDestroyOnLoad");
}

TEST_F(HooksTest, FindFirstActiveSkipsInactiveAndDisabled) {
  auto* a = GameObject::Create("A");
  auto* ra = a->AddComponent<Recorder>("a");
  auto* b = GameObject::Create("B");
  auto* rb = b->AddComponent<Recorder>("b");
  // Two ways of being passed over: here the object is inactive, and further down the component of
  // an active object is disabled. With both in force the search returns null.
  a->SetActive(false);
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Recorder>(), rb);
  rb->SetEnabled(false);
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Recorder>(), nullptr);
  a->SetActive(true);
  EXPECT_EQ(SceneManager::FindFirstObjectOfType<Recorder>(), ra);
}

TEST_F(HooksTest, DestroyingAComponentKeepsItsObjectAndQuitAndFocusReachActiveComponents) {
  auto* go = GameObject::Create("A");
  auto* r = go->AddComponent<Recorder>();
  go->AddComponent<Passive>();
  w.Step();
  Object::Destroy(r);
  w.Step();
  // Only the component was destroyed; its object and the Passive beside it remain.
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_NE(go->GetComponent<Passive>(), nullptr);
  go->AddComponent<Recorder>("q");
  // Drops the Awake and OnEnable of the new component, so the list holds only focus and quit
  // calls.
  g_calls.clear();
  Application::SetFocus(false);
  Application::SetFocus(true);
  int quitting = 0;
  Application::AddQuittingListener([&] { ++quitting; });
  Application::Quit();
  // Quit was asked for beforehand, so Run ends without a frame: neither q.Start nor q.Update is in
  // the list.
  w.world().Run({}, 100);
  w.world().RunQuit();  // once only
  EXPECT_EQ(quitting, 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"q.Unfocus", "q.Focus", "q.Quit"}));
}

TEST_F(HooksTest, WorldPlacementComposesParentTranslationRotationAndScale) {
  auto* parent = GameObject::Create("P");
  parent->localPosition = {10, 0, 0};
  parent->localRotation = Quaternion::AngleAxis(90, {0, 0, 1});
  parent->localScale = {2, 2, 2};
  auto* child = GameObject::Create("C", parent);
  child->localPosition = {1, 0, 0};
  const Vector3 p = child->position();
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);  // (1,0) scaled by 2, turned a quarter about z
  child->SetPosition({10, -4, 0});
  // The inverse by hand: (10,-4) minus the parent's (10,0) is (0,-4), a quarter turn back gives
  // (-4,0), and halving for the scale gives (-2,0).
  EXPECT_NEAR(child->localPosition.x, -2, 1e-5);
  EXPECT_NEAR(child->localPosition.y, 0, 1e-5);
  // The rotation given is in world space. The local one has to cancel the parent's 90 degrees for
  // the identity to read back.
  child->SetRotation(Quaternion::Identity());
  const Quaternion r = child->rotation();
  EXPECT_NEAR(r.w, 1, 1e-5);
  EXPECT_NEAR(r.z, 0, 1e-5);
}

TEST_F(HooksTest, ContactsEnterStayExit) {
  std::vector<std::string> contacts;
  struct Probe : Component {
    std::vector<std::string>* out = nullptr;
    void OnTriggerEnter2D(Collider2D* o) override { out->push_back("enter:" + o->gameObject()->name()); }
    void OnTriggerExit2D(Collider2D* o) override { out->push_back("exit:" + o->gameObject()->name()); }
    void OnCollisionEnter2D(const Collision2D& c) override { out->push_back("hit:" + c.gameObject->name()); }
  };
  auto* player = GameObject::Create("Player");
  // One trigger in the pair is enough to make the contact a trigger contact, so Probe hears enter
  // and exit but no "hit:" entry.
  player->AddComponent<Collider2D>()->isTrigger = true;
  // The list must be set before the first step, since the contact hooks write through this
  // pointer.
  player->AddComponent<Probe>()->out = &contacts;
  auto* coin = GameObject::Create("Coin");
  coin->AddComponent<Collider2D>();
  coin->localPosition = {0.5f, 0, 0};
  // The first step has no time, and the later ones keep the two overlapping. Enter is still
  // reported once, not once per step.
  w.Step(3);
  coin->localPosition = {5, 0, 0};
  w.Step(3);
  EXPECT_EQ(contacts, (std::vector<std::string>{"enter:Coin", "exit:Coin"}));
}

}  // namespace
