/*
 * Asks for a popup once the stored mission value matches, and connects the popup's first button to
 * a link. Start subscribes to popup notifications and then requests the popup; when the named
 * popup is reported as shown, the callback runs WireButton and unsubscribes. OnDestroy drops a
 * subscription that is still open.
 */
#include "app/engagement/rating/open_rate_popup.h"

#include "app/engagement/links/open_url.h"
#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player_prefs.h"
#include "platform/ui_views.h"

void OpenRatePopup::Start() {
  // The stage must match exactly: a stored 1 or 3 shows nothing, and a missing key reads as 0.
  if (engine::PlayerPrefs::GetInt(MissionKey, 0) != MissionStage || engine::PlayerPrefs::HasKey(ShownKey)) return;
  // The callback holds a handle, not a bare pointer, since a notification may arrive after this
  // component is gone.
  engine::Handle<OpenRatePopup> self(this);
  _popupSub = ui::Popups::Notifications().Subscribe([self](const ui::PopupNotification& n) {
    if (!self || n.kind != ui::kShow || n.name != PopupName || !n.popup) return;
    self->WireButton(*n.popup);
    ui::Popups::Notifications().Unsubscribe(self->_popupSub);
    self->_popupSub = -1;
  });
  // The request comes after the subscription, so that a show reported during ShowPopup itself is
  // not missed.
  TesmarGroup::Popup::PopupEventArgs popup;
  popup.PopupName = PopupName;
  popup.HideOnBackButton = true;
  TesmarGroup::Popup::PopupManager::ShowPopup(popup);
  // Marked on the request, not on the user's answer, so a dismissed popup is not offered again.
  engine::PlayerPrefs::SetInt(ShownKey, 1);
}

void OpenRatePopup::OnDestroy() {
  if (_popupSub >= 0) ui::Popups::Notifications().Unsubscribe(_popupSub);
  _popupSub = -1;
}

void OpenRatePopup::WireButton(engine::GameObject& popupObject) {
  auto* popup = popupObject.GetComponent<ui::UIPopup>();
  if (!popup || popup->buttons.empty() || !popup->buttons.front()) return;
  engine::Button* button = popup->buttons.front().Get();
  auto* rateText = button->gameObject()->GetOrAddComponent<ButtonRateText>();
  rateText->_text = engine::Handle<engine::Text>(button->gameObject()->GetComponentInChildren<engine::Text>(true));
  engine::Handle<OpenLink> link(gameObject()->GetComponent<OpenLink>());
  engine::Handle<TesmarGroup::Utiles::OpenUrl> url(gameObject()->GetComponent<TesmarGroup::Utiles::OpenUrl>());
  // OpenLink wins if both components exist. The handles are tested at the click, because the popup
  // can outlive this object; with neither left the click does nothing.
  button->onClick.AddListener([link, url] {
    if (link)
      link->OpenUrl();
    else if (url)
      url->OpenUrlByPlatform();
  });
}

void ButtonRateText::Start() {
  if (_text) _text->text = Label;
}

namespace {
const engine::ComponentType& kOpenRatePopup = engine::RegisterComponent<OpenRatePopup>("OpenRatePopup");
const engine::ComponentType& kButtonRateText =
    engine::RegisterComponent<ButtonRateText>("ButtonRateText").Field("_text", &ButtonRateText::_text);
}  // namespace
