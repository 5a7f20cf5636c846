#pragma once
// The mission detail popup and the mission-won popup: the mission on show is process-wide, set
// by whoever opens the popup (a list element, or the controller right after an advance).
#include <memory>
#include <string>

#include "app/missions/mission_data.h"
#include "platform/capture.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class MissionAdditionalInfo : public engine::Component {
 public:
  static inline engine::Static<std::shared_ptr<const MissionData>> data;
  static inline engine::Static<int> currentMissionState{0};

  bool missionWin = false;  // the popup shown right after an advance
  engine::Handle<engine::Image> missionImg;
  engine::Handle<engine::Image> sharingImg;
  engine::Handle<engine::Text> missionName;
  engine::Handle<engine::Text> missionDescription;
  engine::Handle<engine::Text> awardStars;
  engine::UnityEvent<> missionWon;

  // A win popup is about the advance it was shown for, even when more advances queue behind it.
  void Pin(std::shared_ptr<const MissionData> mission, int state);

  void OnEnable() override { SetupData(); }
  void SetupData();
  void GoToMission();
  // The share sheet with the mission's picture as "Image.png" (the text goes to the log: the
  // share sheet takes one file).
  void Share();

  static std::string WinText(const std::string& stateTitle) { return "Миссия «" + stateTitle + "» выполнена!"; }
  static std::string ShareText(const MissionData& mission);
  static constexpr const char* ShareFileName = "Image.png";

 private:
  capture::FileResult SharedPicture() const;
  std::shared_ptr<const MissionData> _pinned;
  int _pinnedState = 0;
};
