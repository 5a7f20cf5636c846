/*
 * Keeps each mission's progress as a number under its name in PlayerPrefs and advances it one
 * state at a time. Both CompleteMission overloads look the mission up in the shared list, check
 * that the step is allowed and hand it to Store, which saves the number, opens the popups, sends
 * the analytics event and fires MissionComplete. The counting methods keep no totals of their own
 * and work from the list on each call.
 */
#include "app/missions/mission_controller.h"

#include <algorithm>
#include <functional>

#include "app/missions/mission_additional_info.h"
#include "app/shared/analytics_event_manager.h"
#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "platform/engine/process_state.h"

namespace {

struct ListState {
  MissionListPtr list;
  // Set before the first load, so a missing or broken asset is tried and logged once, not on every
  // call.
  bool loadTried = false;
};

ListState& State() { return engine::ProcessState::Of<ListState>(); }

void ShowClosablePopup(const char* name, std::function<void(engine::GameObject*)> onCreated = {}) {
  TesmarGroup::Popup::PopupEventArgs args;
  args.PopupName = name;
  args.HideOnBackButton = true;
  args.OnCreated = std::move(onCreated);
  TesmarGroup::Popup::PopupManager::ShowPopup(args);
}

}  // namespace

MissionListPtr MissionController::missionListData() {
  ListState& s = State();
  if (!s.list && !s.loadTried) {
    s.loadTried = true;
    if (auto loaded = MissionListData::Load(DEFAULT_LIST_ASSET))
      s.list = std::make_shared<const MissionListData>(std::move(*loaded));
  }
  return s.list;
}

// Marks loading as done even for a null list, so the default asset is not read afterwards. Records
// handed out by FindMission keep their old list alive.
void MissionController::SetMissionListData(MissionListPtr list) {
  ListState& s = State();
  s.list = std::move(list);
  s.loadTried = true;
}

std::shared_ptr<const MissionData> MissionController::FindMission(const std::string& missionName) {
  MissionListPtr list = missionListData();
  if (!list) return nullptr;
  // The returned pointer shares ownership of the whole list while pointing at one record, so it
  // stays valid when the list is replaced. With duplicate names the first record wins.
  for (const MissionData& m : list->collectionData)
    if (m.nameOfMission == missionName) return std::shared_ptr<const MissionData>(list, &m);
  return nullptr;
}

// Clamping makes the result usable with missionStates: for three states a stored 7 reads as 3 and
// a stored -2 as 0.
int MissionController::CompletedStates(const MissionData& mission) {
  return std::clamp(engine::PlayerPrefs::GetInt(mission.nameOfMission, 0), 0, mission.stateCount());
}

void MissionController::CompleteMission(const std::string& missionName) {
  auto mission = FindMission(missionName);
  if (!mission) return;
  const int stored = engine::PlayerPrefs::GetInt(missionName, 0);
  if (stored >= mission->stateCount()) {
    engine::Debug::Log("Mission already complete");
    return;
  }
  Store(mission, std::max(stored, 0) + 1);
}

void MissionController::CompleteMission(const std::string& missionName, int state) {
  const int stored = engine::PlayerPrefs::GetInt(missionName, 0);
  // Repeated reports and reports that skip a state end here: with 2 stored, only state 3 goes on.
  if (state != stored + 1) return;
  auto mission = FindMission(missionName);
  if (!mission) return;
  // A stored value never passes the mission's length.
  if (state > mission->stateCount()) {
    engine::Debug::Log("Mission already complete");
    return;
  }
  Store(mission, state);
}

void MissionController::Store(const std::shared_ptr<const MissionData>& mission, int state) {
  // Saved first, because the completion count below reads the stored value and must include this
  // advance.
  engine::PlayerPrefs::SetInt(mission->nameOfMission, state);

  MissionAdditionalInfo::data = mission;
  // Mission and state are captured by value, so the popup shows this advance even if it is created
  // after this call has returned.
  ShowClosablePopup("MissionWin", [mission, state](engine::GameObject* popup) {
    if (auto* info = popup->GetComponent<MissionAdditionalInfo>()) info->Pin(mission, state);
  });
  if (GetCountOfMission() > 0 && GetCountCompleteMission() == GetCountOfMission())
    ShowClosablePopup("AllMissionWinPopup");

  // For a mission of four states, state 2 is sent as the name followed by 2, and state 4 as the
  // bare name.
  const int length = mission->stateCount();
  TesmarGroup::Analytics::AnalyticsEventManager::SendAnalyticsEvent(
      state < length ? mission->nameOfMission + " " + std::to_string(state) : mission->nameOfMission);
  MissionComplete.Invoke();
}

int MissionController::GetCountCompleteMission() {
  MissionListPtr list = missionListData();
  if (!list) return 0;
  return static_cast<int>(std::count_if(list->collectionData.begin(), list->collectionData.end(), [](const auto& m) {
    return engine::PlayerPrefs::GetInt(m.nameOfMission, 0) == m.stateCount();
  }));
}

int MissionController::GetCountOfMission() {
  MissionListPtr list = missionListData();
  return list ? static_cast<int>(list->collectionData.size()) : 0;
}

float MissionController::GetMissionProgress() {
  const int all = GetCountOfMission();
  return all == 0 ? 0.0f : static_cast<float>(GetCountCompleteMission()) / static_cast<float>(all);
}

int MissionController::GetCountStars() {
  MissionListPtr list = missionListData();
  if (!list) return 0;
  int stars = 0;
  for (const MissionData& m : list->collectionData) {
    // Only finished states pay: stars of 5, 10 and 15 with two states done add 15.
    const int done = CompletedStates(m);
    for (int i = 0; i < done; ++i) stars += m.missionStates[i].stars;
  }
  return stars;
}

namespace {

const engine::ComponentType& kMissionController = engine::RegisterComponent<MissionController>("MissionController");

}  // namespace
