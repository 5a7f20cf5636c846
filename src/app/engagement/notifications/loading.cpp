/*
 * Turns the loading part of a notification into a queued popup or a log line. The classes register
 * for the role Loading while the program starts and are later built by name from JSON. Load
 * obtains a popup, finishes its content, adds it to the queue and calls `queued` last; a failure
 * logs an error and returns before that call. The asset bundle variant may finish frames later,
 * while the others finish inside Load.
 */
#include "app/engagement/notifications/loading.h"

#include <deque>
#include <nlohmann/json.hpp>

#include "app/engagement/links/button_open_url.h"
#include "app/engagement/notifications/json_convert_helper.h"
#include "platform/asset_bundles.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/ui_views.h"

namespace TesmarGroup::Notifications {

namespace {

void LogLoad(const std::string& popupName) { engine::Debug::Log("Load " + popupName); }

// The popup of the database, or null with an error line.
ui::UIPopup* DatabasePopup(const std::string& popupName) {
  ui::UIPopup* popup = ui::UIPopup::GetPopup(popupName);
  if (!popup) engine::Debug::LogError("Notification popup " + popupName + " is not in the popup database");
  return popup;
}

// Design-time values are read without objects to refer to.
class NoObjects final : public engine::FieldScope, public engine::BuiltObjects {
 public:
  int FindObject(std::string_view) const override { return -1; }
  int FindComponent(int, const std::function<bool(const engine::ComponentType&)>&) const override { return -1; }
  engine::SpritePtr FindSprite(std::string_view) const override { return nullptr; }
  std::string_view Keep(std::string_view text) const override { return _kept.emplace_back(text); }
  engine::GameObject* ObjectAt(int) const override { return nullptr; }
  engine::Component* ComponentAt(int, int) const override { return nullptr; }

 private:
  // A deque does not move its strings when more are appended, so the views handed out by Keep stay
  // valid as long as this object; a vector could move them. It is mutable because Keep is const.
  mutable std::deque<std::string> _kept;
};

// The button's `ButtonGameEvent` (the games module's) with `EventKey` set; where that type is
// not part of the program, a click listener that sends the same event.
void AttachGameEvent(engine::Button& button, const std::string& eventKey) {
  const engine::ComponentType* type = engine::ComponentTypes::Find("ButtonGameEvent");
  // Null when the type is unknown, cannot be added or has no such field; all three cases end at
  // the click listener below.
  const engine::FieldInfo* field = type && type->add ? type->FindField("EventKey") : nullptr;
  if (field) {
    try {
      NoObjects none;
      std::string value;
      // The field reader takes a JSON element, so the key is first written as a quoted JSON
      // string.
      json::AppendQuoted(value, eventKey);
      json::Status read = json::ReadElement(value, [&](json::Element element) -> json::Status {
        // The value is read before the component is added, so a read that throws leaves the button
        // without a new component.
        const engine::FieldSetter set = field->Read(element, none);
        set(*type->add(*button.gameObject()), none);
        return {};
      });
      // Returning here keeps the listener below from sending the event as well; a failure falls
      // through to it instead.
      if (read) return;
      engine::Debug::LogError("ButtonGameEvent could not take the event: " + read.Error());
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("ButtonGameEvent could not take the event: ") + e.what());
    }
  }
  // The key is captured by value because a click can come long after the caller's string is gone.
  button.onClick.AddListener([eventKey] { ui::GameEvents::Send(eventKey); });
}

// The chain reaches its last registration only because each call returns true; a false would skip
// the ones after it.
const bool kRegistered =
    RegisterNotificationClass<LoadingDebugLog, Loading>("LoadingDebugLog") &&
    RegisterNotificationClass<LoadingDoozyPopup, Loading>("LoadingDoozyPopup") &&
    RegisterNotificationClass<LoadingCustomPopup, Loading>("LoadingCustomPopup") &&
    RegisterNotificationClass<LoadingAssetBundleDozzyPopup, Loading>("LoadingAssetBundleDozzyPopup");

}  // namespace

void LoadingDebugLog::Load(std::function<void()> queued) {
  LogLoad(PopupName);
  if (queued) queued();
}

void LoadingDoozyPopup::Load(std::function<void()> queued) {
  LogLoad(PopupName);
  ui::UIPopup* popup = DatabasePopup(PopupName);
  if (!popup) return;
  ui::PopupQueue::Add(popup);
  if (queued) queued();
}

bool LoadingCustomPopup::IsWebAddress(const std::string& url) {
  auto startsWith = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

void LoadingCustomPopup::Load(std::function<void()> queued) {
  LogLoad(PopupName);
  ui::UIPopup* popup = DatabasePopup(PopupName);
  if (!popup) return;
  // Stops at the shorter list: with three labels and two messages, the third label keeps its own
  // text.
  for (size_t i = 0; i < popup->labels.size() && i < PopupMessages.size(); ++i)
    if (popup->labels[i]) popup->labels[i]->text = PopupMessages[i];

  std::string url = PopupUrl;
  // A refused link does not stop the popup; it is still queued, with its event if it has one.
  if (!url.empty() && !IsWebAddress(url)) {
    engine::Debug::LogError("Notification " + PopupName + ": the link " + url +
                            " is not a web address and is left out");
    url.clear();
  }
  // A button is required only when there is something to attach, so a purely informative popup may
  // have none.
  if (!url.empty() || !PopupEvent.empty()) {
    engine::Button* button = popup->buttons.empty() ? nullptr : popup->buttons.front().Get();
    if (!button) {
      engine::Debug::LogError("Notification popup " + PopupName + " has no button for its link or event");
      // The popup already exists here and will not reach the queue, so it has to be destroyed.
      engine::Object::Destroy(popup->gameObject());
      return;
    }
    // An existing component is reused, so one click does not open an address twice.
    if (!url.empty()) button->gameObject()->GetOrAddComponent<ButtonOpenUrl>()->Url = url;
    if (!PopupEvent.empty()) AttachGameEvent(*button, PopupEvent);
  }
  ui::PopupQueue::Add(popup);
  if (queued) queued();
}

void LoadingAssetBundleDozzyPopup::Load(std::function<void()> queued) {
  LoadAsync(Url, PopupAssetName, std::move(queued)).Forget("notification bundle " + Url);
}

// The parameters are taken by value because the coroutine outlives the call: its own copies last
// across frames even if the Loading object is destroyed.
engine::Task<void> LoadingAssetBundleDozzyPopup::LoadAsync(std::string url, std::string assetName,
                                                           std::function<void()> queued) {
  engine::AssetBundleDownload request = engine::AssetBundleDownload::Get(url, engine::Hash128{}, 0);
  while (!request.isDone()) co_await engine::NextFrame();
  if (!request.error().empty() || !request.assetBundle()) {
    engine::Debug::LogError("Request " + url + " " + request.error());
    co_return;
  }
  engine::TemplatePtr asset = request.assetBundle()->LoadAsset(assetName);
  if (!asset) {
    engine::Debug::LogError("Request " + url + " has no popup " + assetName);
    co_return;
  }
  engine::GameObject* instance = asset->Instantiate(ui::PopupCanvas(), false);
  auto* popup = instance->GetComponent<ui::UIPopup>();
  if (!popup) {
    engine::Debug::LogError("Request " + url + ": " + assetName + " is not a popup");
    // The copy is already under the popup canvas, so it is removed before giving up.
    engine::Object::Destroy(instance);
    co_return;
  }
  popup->popupName = instance->name();
  ui::PopupQueue::Add(popup);
  if (queued) queued();
}

}  // namespace TesmarGroup::Notifications
