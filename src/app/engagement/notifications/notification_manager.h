#pragma once
// Fetches the in-app notification list once per launch, as soon as the device is online, and
// shows each entry that applies. The first manager fetches; a second one goes away.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/process_state.h"
#include "platform/engine/task.h"

namespace TesmarGroup::Notifications {

class NotificationManager : public engine::Component {
 public:
  // Design time: the list's address; a path is read from the content storage.
  std::string url = "/lists/notifications.json";

  static bool HasInternetConnection();
  // Shows every entry of a list, in order. A text that is not a JSON array of entries is
  // logged as a request error.
  static void ShowAll(const std::string& listText);

  void Awake() override;
  void OnDestroy() override;

  std::string ResolvedUrl() const;

 private:
  engine::Task<void> Fetch();

  static inline engine::Static<engine::Handle<NotificationManager>> _instance;
};

}  // namespace TesmarGroup::Notifications
