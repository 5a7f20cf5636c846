/*
 * Loads the view's list asset, gives it to MissionController and hands its records to the list
 * elements.
 */
#include "app/missions/mission_list.h"

#include "app/missions/mission_controller.h"
#include "platform/engine/component_registry.h"

void MissionList::Awake() {
  if (auto list = MissionListData::Load(listOfData)) {
    _list = std::make_shared<MissionListData>(std::move(*list));
    MissionController::SetMissionListData(_list);
  }
  // Comes last, so a GetListOfData call made from it would find the loaded list.
  LocalAdapterList::Awake();
}

MissionList::Records MissionList::GetListOfData() {
  // Without its own asset the list shows the controller's (a copy: records are shared by elements).
  if (!_list) {
    MissionListPtr current = MissionController::missionListData();
    _list = std::make_shared<MissionListData>(current ? *current : MissionListData{});
  }
  Records records;
  // Each record shares ownership of the whole list, so an element can hold it after this view is
  // gone.
  for (MissionData& mission : _list->collectionData) records.emplace_back(_list, &mission);
  return records;
}

namespace {

const engine::ComponentType& kMissionList =
    RegisterLocalAdapterList<MissionList>("MissionList").Field("listOfData", &MissionList::listOfData);

}  // namespace
