/*
 * Opens a scene from addressable content and keeps its record for the next opening. While the
 * record's instance lives, the content load is skipped and the manager just switches to it;
 * otherwise the template is loaded again and a new record is made. The analytics event is sent
 * after the switch has been requested.
 */
#include "TesmarGroup.PrefabScenes/load_addressable_prefab_scene.h"

#include "TesmarGroup.PrefabScenes/prefab_scene_manager.h"
#include "app/shared/analytics_event_manager.h"
#include "platform/content.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

void LoadAddressablePrefabScene::LoadScene() { StartCoroutine(Load(), "load addressable template scene " + code); }

engine::Task<void> LoadAddressablePrefabScene::Load() {
  if (!_sceneData || !_sceneData->Scene()) {
    content::AssetOperationHandle load = content::Addressables::LoadAssetAsync(code);
    co_await load;
    engine::TemplatePtr prefab = load.Result();
    // A load that reports success but gives no template counts as failed too.
    if (load.Status() != content::AsyncOperationStatus::Succeeded || !prefab) {
      // Nothing to switch to: the screen stays as it is.
      engine::Debug::LogError("The template scene " + code + " could not be loaded: " + load.Error());
      co_return;
    }
    // The addressable key doubles as the scene name, and the template is wrapped if its root lacks
    // the component that instantiation requires.
    _sceneData = std::make_shared<CustomScene>(code, TesmarGroup::PrefabScenes::PrefabScene::EnsureOnRootOf(prefab));
  }
  PrefabSceneManager::LoadScene(_sceneData, false);
  // Code "Shop" sends "Btn_Open_Shop"; a failed load has returned before this point and sends
  // nothing.
  TesmarGroup::Analytics::AnalyticsEventManager::SendAnalyticsEvent("Btn_Open_" + code);
}

namespace {

const engine::ComponentType& kLoadAddressablePrefabScene =
    engine::RegisterComponent<LoadAddressablePrefabScene>("LoadAddressablePrefabScene")
        .Field("code", &LoadAddressablePrefabScene::code)
        .Operation("LoadScene", &LoadAddressablePrefabScene::LoadScene);

}  // namespace
