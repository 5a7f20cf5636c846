/*
 * Places the content of the key on enabling, remembers it in _instance and releases it on
 * destruction. A failed load leaves _instance empty, so the next enabling tries again.
 */
#include "app/collections/addressable_content.h"

#include "platform/content.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

void AddressableContent::OnEnable() {
  // Enabling again must not place a second copy, whether the first is already there or still
  // loading.
  if (key.empty() || _instance || _loading.running()) return;
  _loading = StartCoroutine(Load(), "place the content " + key);
}

engine::Task<void> AddressableContent::Load() {
  engine::Task<engine::GameObject*> placing = content::Addressables::InstantiateAsync(key, gameObject());
  engine::GameObject* made = co_await placing;
  if (!made) {
    engine::Debug::LogError("The content " + key + " could not be placed");
    co_return;
  }
  _instance = made;
}

void AddressableContent::OnDestroy() {
  if (engine::GameObject* made = _instance.Get()) content::Addressables::ReleaseInstance(made);
}

namespace {

const engine::ComponentType& kAddressableContent =
    engine::RegisterComponent<AddressableContent>("AddressableContent").Field("key", &AddressableContent::key);

}  // namespace
