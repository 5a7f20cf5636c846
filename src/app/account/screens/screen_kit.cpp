/*
 * Helpers through which the account screens touch their controls and raise popups. The control
 * helpers test the handle first, so an unset label or field is skipped and an unset input reads as
 * empty text. Popups are described in an argument object and handed to PopupManager by name;
 * WaitingPopup also keeps the close callback from that object.
 */
#include "app/account/screens/screen_kit.h"

#include <utility>

#include "app/network/form_body.h"
#include "app/shared/popup_manager.h"

namespace AccountScreens {

using TesmarGroup::Popup::PopupEventArgs;
using TesmarGroup::Popup::PopupManager;

void SetActive(const engine::Handle<engine::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}

void SetActive(const engine::Handle<engine::Text>& label, bool active) {
  if (label && label->gameObject()) label->gameObject()->SetActive(active);
}

void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

void SetText(const engine::Handle<engine::Text>& label, const std::string& text, engine::Color color) {
  if (!label) return;
  label->text = text;
  label->color = color;
}

void Clear(const engine::Handle<engine::InputField>& field) {
  if (field) field->set_text("");
}

std::string TextOf(const engine::Handle<engine::InputField>& field) { return field ? field->text() : std::string(); }

void ShowTextOkeyPopup(const std::string& title, const std::string& message) {
  PopupEventArgs popup;
  popup.PopupName = "TextOkeyPopup";
  popup.Title = title;
  popup.Message = message;
  popup.HideOnBackButton = true;
  PopupManager::ShowPopup(popup);
}

void ShowMessagePopup(const std::string& popupName, const std::string& message) {
  PopupEventArgs popup;
  popup.PopupName = popupName;
  popup.Message = message;
  popup.HideOnBackButton = true;
  PopupManager::ShowPopup(popup);
}

WaitingPopup::WaitingPopup(const std::string& popupName, const std::string& message) {
  PopupEventArgs popup;
  popup.PopupName = popupName;
  popup.Message = message;
  popup.NoHide = true;
  popup.NotAddToQueue = true;
  PopupManager::ShowPopup(popup);
  // Taken after ShowPopup because nothing here sets Close; read any earlier, it could not hold
  // what the manager puts there.
  _close = std::move(popup.Close);
}

void WaitingPopup::Close() {
  // The member is emptied before the callback runs, so an explicit Close followed by the
  // destructor's calls it once, and a Close reached from inside the callback finds nothing to do.
  if (auto close = std::exchange(_close, nullptr)) close();
}

// Escapes only the value, so the name must need no escaping. Callers join the pairs with "&"
// themselves.
std::string FormPair(const std::string& name, const std::string& value) {
  return name + "=" + TesmarGroup::Network::FormValue(value);
}

}  // namespace AccountScreens
