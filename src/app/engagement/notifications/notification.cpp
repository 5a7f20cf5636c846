/*
 * Builds the typed parts of a list entry and decides whether they run. The constructor passes each
 * JSON part through its setter; Show then tests the criteria and the showing policy, runs the
 * start task, loads the popup from its callback and tells the policy once it is queued.
 */
#include "app/engagement/notifications/notification.h"

#include "platform/engine/debug.h"

namespace TesmarGroup::Notifications {

namespace {
template <class T>
std::shared_ptr<T> Build(const std::optional<JsonType>& json) {
  // An absent part and one that fails to build both give null.
  return json ? json->TryDeserialize<T>() : nullptr;
}
}  // namespace

Notification::Notification(const NotificationJson& entry) : Name(entry.Name) {
  SetCriteriaJsons(entry.CriteriaJsons);
  SetShowingJson(entry.ShowingJson);
  SetStartTaskJson(entry.StartTaskJson);
  SetLoadingPopupJson(entry.LoadingPopupJson);
}

void Notification::SetCriteriaJsons(const std::optional<std::vector<JsonType>>& jsons) {
  _criteria.reset();
  if (!jsons) return;
  _criteria.emplace();
  // A criterion that fails to build stays in the list as null, which makes Show refuse the
  // notification instead of ignoring that condition.
  for (const JsonType& j : *jsons) _criteria->push_back(j.TryDeserialize<Criteria>());
}

void Notification::SetShowingJson(const std::optional<JsonType>& json) { _showing = Build<Showing>(json); }
void Notification::SetStartTaskJson(const std::optional<JsonType>& json) { _startTask = Build<NotificationTask>(json); }
void Notification::SetLoadingPopupJson(const std::optional<JsonType>& json) { _loadingPopup = Build<Loading>(json); }

// The object must be owned by a shared_ptr, or shared_from_this throws.
void Notification::Show() {
  if (!_criteria || !_showing) {
    engine::Debug::LogError("Notification " + Name + " has no " +
                            (_criteria ? "usable showing policy" : "criteria list") + " and is skipped");
    return;
  }
  // An empty list passes, unlike a missing one.
  for (const auto& criteria : *_criteria)
    if (!criteria || !criteria->IsMetCriteria()) return;
  if (!_showing->CanShow()) return;
  if (!_startTask) return;
  // The parts live as long as the task may call back.
  _startTask->Run([self = shared_from_this()] {
    if (!self->_loadingPopup) return;
    self->_loadingPopup->Load([showing = self->_showing] { showing->Shown(); });
  });
}

}  // namespace TesmarGroup::Notifications
