#pragma once
// The list view of missions: one element per record of its list asset, made from a template.
// Creating it makes its asset the controller's list for the rest of the run.
#include <string>
#include <vector>

#include "app/missions/mission_element.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

class MissionList : public engine::Component {
 public:
  std::string listOfData = "MissionListData";  // the data asset
  std::string prefab;                          // the element's template
  engine::Handle<engine::GameObject> contentParent;
  engine::UnityEvent<> OnDownloadEndSuc;
  engine::UnityEvent<> OnReciveEmptyData;

  void Awake() override;
  void SetupElements();
  void HideElements();

  const std::vector<engine::Handle<MissionElement>>& listOfElements() const { return _elements; }

 private:
  MissionElement* CreateElement();
  std::vector<engine::Handle<MissionElement>> _elements;
};
