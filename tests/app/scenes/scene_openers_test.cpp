// The components that open screens from downloads: online view listeners, addressable
// template scenes and engine scenes from bundles.
#include <gtest/gtest.h>

#include "TesmarGroup.LoadingScreen/loading_screen_manager.h"
#include "TesmarGroup.PrefabScenes.ViewListeners/online_view_listener_controller.h"
#include "TesmarGroup.PrefabScenes/load_addressable_prefab_scene.h"
#include "TesmarGroup.PrefabScenes/load_bundle_scene.h"
#include "TesmarGroup.PrefabScenes/prefab_scene_manager_interface.h"
#include "platform/crypto.h"
#include "platform/push_analytics.h"
#include "runtime/devices/recording_analytics.h"
#include "tests/app/onlineobjects/online_test_kit.h"

namespace {

using TesmarGroup::LoadingScreen::LoadingScreenManager;
using TesmarGroup::PrefabScenes::BehaviourOnInvoke;

// An online listener controller in a scene whose downloads are answered by the test server. The
// object is activated only after both components have been added.
class OnlineListenerTest : public onlinetest::OnlineFixture {
 protected:
  OnlineListenerTest() {
    auto* go = engine::GameObject::Create("OnlineListeners");
    go->SetActive(false);
    go->AddComponent<TesmarGroup::PrefabScenes::PrefabSceneManagerInterface>();
    controller = go->AddComponent<TesmarGroup::PrefabScenes::OnlineViewListenerController>();
    go->SetActive(true);
  }
  // Adds to the list while the controller is already active, so it has to read the list when a
  // message comes and not when it is enabled.
  void Listen(const std::string& view, BehaviourOnInvoke action, const std::string& scene) {
    TesmarGroup::PrefabScenes::PrefabSceneViewListener l;
    l.ViewCategory = "General";
    l.ViewName = view;
    l.OnInvoke = action;
    l.SceneName = scene;
    controller->listeners.push_back(l);
  }
  static void Show(const std::string& view) {
    ui::Views::Messages().Invoke(ui::ViewMessage{"General", view, "show", nullptr});
  }
  static bool Covered() { return LoadingScreenManager::Instance()->isShowing(); }
  TesmarGroup::PrefabScenes::OnlineViewListenerController* controller = nullptr;
};

TEST_F(OnlineListenerTest, TheFirstOpenDownloadsBehindTheLoadingScreen) {
  // The download needs two answers, the bundle and its manifest.
  Answer(ScenesPath("posters_arscan"), 200, "asset:Posters\n");
  Answer(ScenesPath("posters_arscan.manifest"), 200, onlinetest::Manifest(onlinetest::kHashA));
  Listen("Posters", BehaviourOnInvoke::LoadScene, "Posters");
  Listen("ClosePosters", BehaviourOnInvoke::Destroy, "Posters");
  Show("Posters");
  // The task exists right after the message, so the screen is covered for the whole download.
  ASSERT_EQ(LoadingScreenManager::Instance()->tasks().size(), 1u);
  EXPECT_EQ(LoadingScreenManager::Instance()->tasks()[0]->TaskName, "LoadingScene_Posters");
  ASSERT_TRUE(Run([] {
    auto* m = PrefabSceneManager::Instance();
    // Neither the manager nor the record need exist yet while the download runs, hence the two
    // null checks.
    auto r = m ? m->AllScenes()["Posters"] : nullptr;
    return r && r->IsActiveScene();
  }));
  Run([] { return !Covered(); }, 5);
  EXPECT_FALSE(Covered());

  // Destroy goes further than hiding: the online object is released and the scene's record leaves
  // the manager's list.
  Show("ClosePosters");
  tw.Step();
  EXPECT_FALSE(OnlineObjects::IsLoaded("Posters"));
  EXPECT_FALSE(PrefabSceneManager::Instance()->AllScenes().Contains("Posters"));
}

TEST_F(OnlineListenerTest, TheLoadingTaskEndsWhenTheObjectCannotBeHad) {
  // Two different failures: the server refuses Posters, and Nowhere has no entry to download from
  // at all.
  Answer(ScenesPath("posters_arscan"), 500, "");
  Listen("Posters", BehaviourOnInvoke::LoadScene, "Posters");
  Listen("Elsewhere", BehaviourOnInvoke::LoadScene, "Nowhere");  // not in the catalogue: null record

  for (const char* view : {"Posters", "Elsewhere"}) {
    Show(view);
    // Checked first, since a screen that was never covered would pass the next check without a
    // task having ended.
    EXPECT_TRUE(Covered()) << view;
    EXPECT_TRUE(Run([] { return !Covered(); }, 2000)) << view;
  }
  EXPECT_TRUE(LogContains("The online scene Posters could not be loaded"));
  EXPECT_TRUE(PrefabSceneManager::currentScenes().empty());
}

// Puts in a recorder, so a test can tell from the events sent whether a screen counted as opened.
class OpenersTest : public onlinetest::OnlineFixture {
 protected:
  OpenersTest() { analytics::Analytics::Set(&recorder); }
  runtime::RecordingAnalytics recorder;
};

TEST_F(OpenersTest, AnAddressableTemplateSceneGetsItsComponentAndOpens) {
  // The catalogue gives the size and MD5 hash of the bundle body answered below.
  // "plain:ShopScreen" is 16 bytes long; whoever changes that text must change it in both places
  // and adjust the size.
  Answer(
      "/addressables/catalog.json", 200,
      R"({"keys": {"Shop": {"bundles": ["shop"]}}, "bundles": {"shop": {"file": "shop.bundle", "size": 16, "hash": ")" +
          crypto::ToHex(crypto::Md5(crypto::AsBytes(std::string("plain:ShopScreen")))) + R"("}}})");
  Answer("/addressables/shop.bundle", 200, "plain:ShopScreen");
  auto* go = engine::GameObject::Create("Opener");
  auto* opener = go->AddComponent<LoadAddressablePrefabScene>();
  // A code the catalogue does not have is logged, opens nothing and sends no event.
  opener->code = "Missing";
  opener->LoadScene();
  ASSERT_TRUE(Run([&] { return LogContains("The template scene Missing could not be loaded"); }));
  tw.Step(2);
  EXPECT_TRUE(PrefabSceneManager::currentScenes().empty());
  EXPECT_TRUE(recorder.events().empty());

  // The same opener is used again, so a failed load must not leave it stuck.
  opener->code = "Shop";
  opener->LoadScene();
  ASSERT_TRUE(Run([&] { return opener->sceneData() && opener->sceneData()->IsActiveScene(); }));
  // One event in all: the successful opening sent it and the failed one before did not.
  ASSERT_EQ(recorder.events().size(), 1u);
  EXPECT_EQ(recorder.events()[0].name, "Android_Btn_Open_Shop");

  // Opened again while its instance lives: no new load.
  auto record = opener->sceneData();
  opener->LoadScene();
  tw.Step(3);
  // The record is still the same one, so the second call reused it.
  EXPECT_EQ(opener->sceneData(), record);
}

TEST_F(OpenersTest, ABundleSceneOpensOnlyFromABundleThatHoldsOne) {
  // Only this body names a scene. The second address answers with an error, and the third gives a
  // readable bundle that holds just an asset.
  Answer("/scenes/vessa", 200, "scene:Assets/Scenes/Vessa.unity\n");
  Answer("/scenes/broken", 500, "");
  Answer("/scenes/empty", 200, "asset:Thing\n");
  auto* go = engine::GameObject::Create("Opener");
  auto* opener = go->AddComponent<LoadBundleScene>();

  opener->url = server.Url("/scenes/broken");
  opener->LoadAndOpen();
  // Waits for the log line as well as the request, so the failure has been dealt with before the
  // opener gets its next address.
  ASSERT_TRUE(Run([&] { return RequestsTo("/scenes/broken") == 1 && !log.empty(); }));
  opener->url = server.Url("/scenes/empty");
  opener->LoadAndOpen();
  ASSERT_TRUE(Run([&] { return LogContains("holds no scene"); }));
  tw.Step(3);
  // Checked before the good bundle is opened, so the scene found later can only come from that
  // one.
  EXPECT_FALSE(engine::SceneManager::GetSceneByName("Vessa"));

  opener->url = server.Url("/scenes/vessa");
  opener->LoadAndOpen();
  ASSERT_TRUE(Run([] { return engine::SceneManager::GetSceneByName("Vessa") != nullptr; }));
  EXPECT_TRUE(LogContains("Assets/Scenes/Vessa.unity"));
  // Finding the root object shows that the scene has its contents and not just a name.
  EXPECT_TRUE(engine::SceneManager::GetSceneByName("Vessa")->Find("VessaRoot"));
}

}  // namespace
