#pragma once
// The row of state markers of a mission element.
#include <vector>

#include "app/missions/mission_state_ui_helper.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

class MissionStateController : public engine::Component {
 public:
  std::vector<engine::Handle<MissionStateUIHelper>> states;

  // A one-state mission shows no markers; otherwise markers 0..countOfState are visible.
  void SetupStateProgressbar(int countOfState);
  void CheckState(int currentState);
};
