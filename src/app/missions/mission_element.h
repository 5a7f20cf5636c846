#pragma once
// One mission of the list: its picture, the title and stars of the state being played, and the
// row of state markers. A simple element only shows the picture, locked until complete.
#include <memory>
#include <string>

#include "app/content/ui_element.h"
#include "app/missions/mission_data.h"
#include "app/missions/mission_state_controller.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class MissionElement : public UIElement<MissionData> {
 public:
  bool simpleElement = false;
  engine::Handle<engine::Image> missionPreview;
  engine::Handle<engine::Image> background;
  engine::Handle<engine::Text> nameOfMission;
  engine::Handle<engine::Text> rewardStars;
  engine::Handle<MissionStateController> stateController;
  engine::Color compliteColorMission;
  engine::Color defaultColorMission;      // white unless set
  std::string infoPopup = "MissionInfo";  // the detail popup the element's button opens

  void Initialize(std::shared_ptr<MissionData> data) override { Initialize(std::shared_ptr<const MissionData>(data)); }
  void Initialize(std::shared_ptr<const MissionData> data);
  void DeleteElement() override {}

  void OnEnable() override { CheckAvailable(); }
  void CheckAvailable();
  void SetupPopupInfo();
  // The element's button: the detail popup of this mission.
  void OpenPopupInfo();
  void CompliteMission();

  const std::shared_ptr<const MissionData>& data() const { return _data; }

 private:
  std::shared_ptr<const MissionData> _data;
};
