/*
 * Holds the steps of the list template that do not depend on its element type: creating an
 * element's object and logging a failure.
 */
#include "app/content/base_adapter_list.h"

#include "platform/engine/debug.h"
#include "platform/engine/resources.h"

namespace AdapterLists {

engine::GameObject* InstantiateElement(const std::string& path, engine::GameObject* parent) {
  engine::TemplatePtr element = engine::Resources::Load(path);
  if (!element) {
    // An empty path is logged as "(none set)", which tells an unset prefab from a wrong one.
    engine::Debug::LogError("No element template " + (path.empty() ? std::string("(none set)") : path));
    return nullptr;
  }
  return element->Instantiate(parent);
}

void LogMissingElementComponent(const std::string& path) {
  engine::Debug::LogError("The element template " + path + " has no element component of its list");
}

}  // namespace AdapterLists
