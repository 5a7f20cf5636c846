#pragma once
// The factories' walk over records and instances: missing instances are made from a template,
// instances beyond the records are hidden, none is ever destroyed.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"

namespace TesmarGroup::LevelStatistic::UI {

// `show(instance, i)` for each of the `count` records; `T` has SetActive(bool).
template <class T>
void WalkInstances(std::vector<engine::Handle<T>>& instances, size_t count, const std::string& prefab,
                   engine::GameObject* parent, const std::function<void(T&, size_t)>& show) {
  for (size_t i = 0; i < count || i < instances.size(); ++i) {
    if (i >= instances.size()) {
      engine::TemplatePtr made = engine::Resources::Load(prefab);
      T* instance = made ? made->Instantiate(parent)->GetComponent<T>() : nullptr;
      if (!instance) {
        engine::Debug::LogError("No template with the element at " + prefab);
        return;
      }
      instances.emplace_back(instance);
    }
    T* instance = instances[i].Get();
    if (!instance) continue;  // destroyed elsewhere
    instance->SetActive(i < count);
    if (i < count) show(*instance, i);
  }
}

}  // namespace TesmarGroup::LevelStatistic::UI
