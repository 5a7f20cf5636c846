#pragma once
// One entry of the downloaded notification list: criteria that must all be met, a showing
// policy, what runs first and how the popup is loaded. The typed parts are built as their
// JSON is assigned.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/engagement/notifications/criteria.h"
#include "app/engagement/notifications/json_type.h"
#include "app/engagement/notifications/loading.h"
#include "app/engagement/notifications/notification_task.h"
#include "app/engagement/notifications/showing.h"

namespace TesmarGroup::Notifications {

// The entry as the list carries it.
struct NotificationJson {
  std::string Name;
  std::optional<std::vector<JsonType>> CriteriaJsons;
  std::optional<JsonType> ShowingJson;
  std::optional<JsonType> StartTaskJson;
  std::optional<JsonType> LoadingPopupJson;
};

constexpr auto JsonMembers(json::For<NotificationJson>) {
  return std::tuple{json::Member("Name", &NotificationJson::Name),
                    json::Member("CriteriaJsons", &NotificationJson::CriteriaJsons),
                    json::Member("ShowingJson", &NotificationJson::ShowingJson),
                    json::Member("StartTaskJson", &NotificationJson::StartTaskJson),
                    json::Member("LoadingPopupJson", &NotificationJson::LoadingPopupJson)};
}

class Notification : public std::enable_shared_from_this<Notification> {
 public:
  explicit Notification(const NotificationJson& entry);

  std::string Name;

  void SetCriteriaJsons(const std::optional<std::vector<JsonType>>& jsons);
  void SetShowingJson(const std::optional<JsonType>& json);
  void SetStartTaskJson(const std::optional<JsonType>& json);
  void SetLoadingPopupJson(const std::optional<JsonType>& json);

  // One entry per JSON entry; a part that did not build is null. None when the list had none.
  const std::optional<std::vector<std::shared_ptr<Criteria>>>& ListCriteria() const { return _criteria; }
  const std::shared_ptr<Showing>& GetShowing() const { return _showing; }
  const std::shared_ptr<NotificationTask>& StartTask() const { return _startTask; }
  const std::shared_ptr<Loading>& LoadingPopup() const { return _loadingPopup; }

  // Evaluates and, if it applies, runs the notification. An entry without criteria or showing
  // policy is skipped.
  void Show();

 private:
  std::optional<std::vector<std::shared_ptr<Criteria>>> _criteria;
  std::shared_ptr<Showing> _showing;
  std::shared_ptr<NotificationTask> _startTask;
  std::shared_ptr<Loading> _loadingPopup;
};

}  // namespace TesmarGroup::Notifications
