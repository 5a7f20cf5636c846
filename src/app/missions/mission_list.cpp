#include "app/missions/mission_list.h"

#include <algorithm>

#include "app/missions/mission_controller.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/resources.h"

void MissionList::Awake() {
  if (auto list = MissionListData::Load(listOfData))
    MissionController::SetMissionListData(std::make_shared<const MissionListData>(std::move(*list)));
  SetupElements();
}

void MissionList::SetupElements() {
  MissionListPtr list = MissionController::missionListData();
  const size_t count = list ? list->collectionData.size() : 0;
  for (size_t i = 0; i < count; ++i) {
    if (i >= _elements.size()) {
      MissionElement* made = CreateElement();
      if (!made) break;
      _elements.emplace_back(made);
    }
    if (MissionElement* element = _elements[i].Get()) {
      element->gameObject()->set_name(list->collectionData[i].nameOfMission);  // a path per mission
      element->Initialize(std::shared_ptr<const MissionData>(list, &list->collectionData[i]));
      element->SetVisible(true);
    }
  }
  std::erase_if(_elements, [](const engine::Handle<MissionElement>& e) { return !e; });
  if (count > 0)
    OnDownloadEndSuc.Invoke();
  else
    OnReciveEmptyData.Invoke();
}

void MissionList::HideElements() {
  for (auto& e : _elements)
    if (e) e->SetVisible(false);
}

MissionElement* MissionList::CreateElement() {
  engine::TemplatePtr element = engine::Resources::Load(prefab);
  if (!element) {
    engine::Debug::LogError("Mission list: no element template " + prefab);
    return nullptr;
  }
  engine::GameObject* parent = contentParent ? contentParent.Get() : gameObject();
  engine::GameObject* made = element->Instantiate(parent);
  auto* component = made->GetComponent<MissionElement>();
  if (!component) {
    engine::Debug::LogError("Mission list: the template " + prefab + " holds no MissionElement");
    engine::Object::Destroy(made);
  }
  return component;
}

namespace {

const engine::ComponentType& kMissionList = engine::RegisterComponent<MissionList>("MissionList")
                                                .Field("listOfData", &MissionList::listOfData)
                                                .Field("prefab", &MissionList::prefab)
                                                .Field("contentParent", &MissionList::contentParent)
                                                .Field("OnDownloadEndSuc", &MissionList::OnDownloadEndSuc)
                                                .Field("OnReciveEmptyData", &MissionList::OnReciveEmptyData)
                                                .Operation("SetupElements", &MissionList::SetupElements)
                                                .Operation("HideElements", &MissionList::HideElements);

}  // namespace
