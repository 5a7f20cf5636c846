#pragma once
// The list view of missions: a local list over the records of its list asset. Creating it makes
// its asset the controller's list for the rest of the run.
#include <memory>
#include <string>

#include "app/content/local_adapter_list.h"
#include "app/missions/mission_data.h"
#include "app/missions/mission_element.h"

class MissionList : public LocalAdapterList<MissionElement, MissionData> {
 public:
  std::string listOfData = "MissionListData";  // the data asset

  void Awake() override;
  Records GetListOfData() override;

 private:
  std::shared_ptr<MissionListData> _list;
};
