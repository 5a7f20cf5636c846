#pragma once
// A small reuse pool of instances of one template: Create hands out an instance (a reused one
// when there is one), Clear takes every handed-out instance back, inactive.
#include <stack>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"

template <class T>
class PoolElemets {
 public:
  engine::TemplatePtr Item;
  engine::Handle<engine::GameObject> Parent;
  std::stack<engine::Handle<T>> stack;
  std::vector<engine::Handle<T>> list;

  // Null when a new instance is needed and the template is missing or has no T.
  T* Create() {
    T* instance = nullptr;
    while (!instance && !stack.empty()) {  // instances destroyed elsewhere are skipped
      instance = stack.top().Get();
      stack.pop();
    }
    if (!instance) {
      if (!Item) return nullptr;
      engine::GameObject* root = Item->Instantiate(Parent.Get(), false);
      instance = root->GetComponent<T>();
      if (!instance) {
        engine::Object::Destroy(root);
        return nullptr;
      }
    }
    instance->gameObject()->SetAsLastSibling();
    instance->gameObject()->SetActive(true);
    list.emplace_back(instance);
    return instance;
  }

  void Clear() {
    for (auto& handle : list) {
      if (T* instance = handle.Get()) {
        instance->gameObject()->SetActive(false);
        stack.push(handle);
      }
    }
    list.clear();
  }
};
