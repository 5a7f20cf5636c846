/*
 * Checks whether a template's root carries the scene component and, if not, builds a template that
 * adds it. A template is a builder function, so the check has to make a copy and look at that.
 */
#include "TesmarGroup.PrefabScenes/prefab_scene.h"

#include "platform/engine/component_registry.h"

namespace TesmarGroup::PrefabScenes {

bool PrefabScene::IsOnRootOf(const engine::TemplatePtr& prefab) {
  if (!prefab) return false;
  // Made inactive, so the probe does not raise the scene's enable event.
  engine::GameObject* probe = prefab->Instantiate(nullptr, false);
  const bool carries = probe->GetComponent<PrefabScene>() != nullptr;
  engine::Object::Destroy(probe);
  return carries;
}

engine::TemplatePtr PrefabScene::EnsureOnRootOf(const engine::TemplatePtr& prefab) {
  if (!prefab || IsOnRootOf(prefab)) return prefab;
  // The original template is not changed. The new one keeps its path and root state and runs the
  // old builder first, so a component added there is found and not doubled.
  return std::make_shared<const engine::Template>(
      prefab->path(),
      [inner = prefab->builder()](engine::GameObject& root) {
        if (inner) inner(root);
        root.GetOrAddComponent<PrefabScene>();
      },
      prefab->rootActive());
}

}  // namespace TesmarGroup::PrefabScenes

namespace {

using TesmarGroup::PrefabScenes::PrefabScene;
const engine::ComponentType& kPrefabScene =
    engine::RegisterComponent<PrefabScene>("TesmarGroup.PrefabScenes.PrefabScene")
        .Field("OnEnableEvent", &PrefabScene::OnEnableEvent)
        .Field("OnDisableEvent", &PrefabScene::OnDisableEvent)
        .Operation("SetActive", &PrefabScene::SetActive);

}  // namespace
