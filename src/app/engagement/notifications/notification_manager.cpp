/*
 * Waits for a connection, downloads a JSON list and hands its entries one by one to Notification
 * objects. Awake claims the process-wide instance slot and starts Fetch, which polls once a frame,
 * sends one request and passes the body to ShowAll; OnDestroy gives the slot back. A failed
 * request ends in a log entry, with no retry.
 */
#include "app/engagement/notifications/notification_manager.h"

#include "app/engagement/notifications/notification.h"
#include "app/network/network_constant.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/web.h"

namespace TesmarGroup::Notifications {

bool NotificationManager::HasInternetConnection() {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable;
}

std::string NotificationManager::ResolvedUrl() const {
  // An absolute address is returned as it stands. Otherwise the base loses its trailing slashes
  // and one is added only if the path lacks it, so "lists/a.json" and "/lists/a.json" resolve
  // alike.
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return url;
  std::string base = TesmarGroup::Network::NetworkConstant::CONTENT_BASE_URL;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return url.empty() || url.front() == '/' ? base + url : base + "/" + url;
}

void NotificationManager::Awake() {
  engine::DontDestroyOnLoad(gameObject());
  // A duplicate must return before StartCoroutine, or the list would be fetched and shown twice.
  // Only the component is destroyed here, not its game object.
  if (_instance.get()) {
    engine::Object::Destroy(this);
    return;
  }
  _instance = engine::Handle<NotificationManager>(this);
  StartCoroutine(Fetch(), "notification list");
}

void NotificationManager::OnDestroy() {
  // A destroyed duplicate comes through here too, so the slot is cleared only by the manager that
  // holds it.
  if (_instance.get().Get() == this) _instance = engine::Handle<NotificationManager>();
}

void NotificationManager::ShowAll(const std::string& listText) {
  json::Result<std::vector<NotificationJson>> list = json::DeserializeArray<NotificationJson>(listText);
  if (!list) {
    engine::Debug::LogError("Notification request error " + list.Error());
    return;
  }
  for (const NotificationJson& entry : *list) {
    // Caught per entry, so that one failing notification does not keep the later ones from
    // showing.
    try {
      std::make_shared<Notification>(entry)->Show();
    } catch (const std::exception& e) {
      engine::Debug::LogError("Notification " + entry.Name + " failed: " + e.what());
    }
  }
}

engine::Task<void> NotificationManager::Fetch() {
  while (!HasInternetConnection()) co_await engine::NextFrame();
  engine::WebRequest request = engine::WebRequest::Get(ResolvedUrl());
  request.SendWebRequest();
  while (!request.isDone()) co_await engine::NextFrame();
  if (request.result() != engine::WebRequestResult::Success) {
    engine::Debug::LogError("Notification request error " + request.error());
    co_return;
  }
  const std::string text = request.downloadHandler() ? request.downloadHandler()->text() : std::string();
  engine::Debug::Log(text);
  ShowAll(text);
}

}  // namespace TesmarGroup::Notifications

namespace {
using TesmarGroup::Notifications::NotificationManager;
const engine::ComponentType& kNotificationManager =
    engine::RegisterComponent<NotificationManager>("TesmarGroup.Notifications.NotificationManager")
        .Field("url", &NotificationManager::url);
}  // namespace
