#pragma once
// Advances missions on progress reports from the rest of the application. Every operation is
// process-wide; the list is the packaged asset "MissionListData", read on first use, so reports
// count from the start of the run whether or not a mission view was ever opened.
#include <memory>
#include <string>

#include "app/missions/mission_data.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"

class MissionController : public engine::Component {
 public:
  static constexpr const char* DEFAULT_LIST_ASSET = "MissionListData";

  // Placed on the first scene's services, it reads the list as the application starts, so a
  // broken asset shows in the log at once; without it the first report reads it.
  void Awake() override { missionListData(); }

  // Fired after every advance.
  static inline engine::Static<engine::Event<>> MissionComplete;

  // The list in use (loaded on first use); null when the asset is missing or unreadable.
  static MissionListPtr missionListData();
  // A mission list view's own asset replaces the list for the rest of the run.
  static void SetMissionListData(MissionListPtr list);

  // Advances `missionName` by one state.
  static void CompleteMission(const std::string& missionName);
  // Advances `missionName` to `state`, only when it is exactly the next state.
  static void CompleteMission(const std::string& missionName, int state);

  static int GetCountCompleteMission();
  static int GetCountOfMission();
  // Complete missions over all missions; 0 for an empty list.
  static float GetMissionProgress();
  static int GetCountStars();

  // The record of `missionName` (kept alive with its list), or null.
  static std::shared_ptr<const MissionData> FindMission(const std::string& missionName);
  // The stored number of completed states of `mission`, within 0..its number of states.
  static int CompletedStates(const MissionData& mission);

 private:
  static void Store(const std::shared_ptr<const MissionData>& mission, int state);
};
