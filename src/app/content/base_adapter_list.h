#pragma once
// A list view: turns records into a column of elements made from one object template, reuses
// the elements it made, and reports the outcome through design-time events.
//
// A concrete list derives from it (or from LocalAdapterList / OnlineAdapterList) with its element
// and record types and registers its content fields with RegisterBaseAdapterList below:
//
//   struct GamesList : OnlineAdapterList<GameElement, GameData> {};
//   const engine::ComponentType& kGamesList = RegisterOnlineAdapterList<GamesList>("GamesList");
//
// In content, `prefab` names the element's template by its content path ("Games/GameElement"),
// and `contentParent` the object new elements go under (the list's own object when left out).
// Elements are named after the template, the second and later with their place: "GameElement",
// "GameElement_2", ... so that each has a path of its own.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/content/ui_element.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"

namespace AdapterLists {
// The root of a new instance of the template at `path` under `parent`, or null (logged) when
// there is no such template.
engine::GameObject* InstantiateElement(const std::string& path, engine::GameObject* parent);
void LogMissingElementComponent(const std::string& path);
}  // namespace AdapterLists

template <class TElement, class TData>
class BaseAdapterList : public engine::Component {
  static_assert(std::is_base_of_v<UIElement<TData>, TElement>, "list elements are UIElements of the list's records");

 public:
  using Element = TElement;
  using Data = TData;
  using Records = std::vector<std::shared_ptr<TData>>;

  std::string prefab;  // content path of the element template
  engine::Handle<engine::GameObject> contentParent;
  std::vector<engine::Handle<TElement>> listOfElements;

  engine::UnityEvent<> OnDownloadStart;
  engine::UnityEvent<> OnDownloadEndSuc;
  engine::UnityEvent<> OnDownloadEndFailed;
  engine::UnityEvent<> OnReciveEmptyData;

  virtual void OnFailedGetData() {}
  virtual void OnSucGetData() {}

  // Element i shows record i; elements past the records keep what they showed (HideElements
  // hides them). Elements destroyed elsewhere drop out of the list.
  void SetupElements(const Records& listOfData) {
    for (size_t i = 0; i < listOfData.size(); ++i) {
      if (i >= listOfElements.size()) {
        TElement* created = CreateElement();
        if (!created) break;  // no template to make it from: logged, the rest cannot be shown
        // "Element", "Element_2", "Element_3"...: every element has its own path.
        if (i > 0) created->gameObject()->set_name(created->gameObject()->name() + "_" + std::to_string(i + 1));
        listOfElements.emplace_back(created);
      }
      if (TElement* element = listOfElements[i].Get()) {
        element->Initialize(listOfData[i]);
        element->SetVisible(true);
      }
    }
    std::erase_if(listOfElements, [](const engine::Handle<TElement>& e) { return !e; });
    if (!listOfData.empty()) {
      OnDownloadEndSuc.Invoke();
    } else {
      OnReciveEmptyData.Invoke();
    }
    OnSucGetData();
  }

  // A new element under `contentParent`, else under the list's own object; null when the
  // template is missing or has no element component.
  TElement* CreateElement() {
    engine::GameObject* parent = contentParent ? contentParent.Get() : gameObject();
    engine::GameObject* root = AdapterLists::InstantiateElement(prefab, parent);
    if (!root) return nullptr;
    TElement* element = root->GetComponent<TElement>();
    if (!element) {
      AdapterLists::LogMissingElementComponent(prefab);
      engine::Object::Destroy(root);
    }
    return element;
  }

  void HideElements() {
    for (auto& element : listOfElements)
      if (element) element->SetVisible(false);
  }
};

// The content fields every list has. Returns the registration so that a list adds its own.
template <class T>
engine::RegisterComponent<T> RegisterBaseAdapterList(std::string name) {
  engine::RegisterComponent<T> type(std::move(name));
  type.Field("prefab", &T::prefab)
      .Field("contentParent", &T::contentParent)
      .Field("OnDownloadStart", &T::OnDownloadStart)
      .Field("OnDownloadEndSuc", &T::OnDownloadEndSuc)
      .Field("OnDownloadEndFailed", &T::OnDownloadEndFailed)
      .Field("OnReciveEmptyData", &T::OnReciveEmptyData)
      .Operation("HideElements", &T::HideElements);
  return type;
}
