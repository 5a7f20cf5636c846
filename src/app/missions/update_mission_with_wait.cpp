/*
 * Invokes checkTaleProgress when CheckEnabled finds no target active in the hierarchy.
 */
#include "app/missions/update_mission_with_wait.h"

#include "platform/engine/component_registry.h"

void UpdateMissionWithWait::CheckEnabled() {
  // Empty handles do not count as active, so an empty list also fires the event. No earlier firing
  // is remembered: each call that finds no active target fires again.
  int active = 0;
  for (const auto& target : targets)
    if (target && target->activeInHierarchy()) ++active;
  if (active == 0) checkTaleProgress.Invoke();
}

namespace {

const engine::ComponentType& kUpdateMissionWithWait =
    engine::RegisterComponent<UpdateMissionWithWait>("UpdateMissionWithWait")
        .Field("targets", &UpdateMissionWithWait::targets)
        .Field("checkTaleProgress", &UpdateMissionWithWait::checkTaleProgress)
        .Operation("CheckEnabled", &UpdateMissionWithWait::CheckEnabled);

}  // namespace
