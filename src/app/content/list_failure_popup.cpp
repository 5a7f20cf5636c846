/*
 * Copies the design-time texts into a popup request and hands it to the popup manager. Nothing is
 * kept between calls, so each Show uses the field values of that moment.
 */
#include "app/content/list_failure_popup.h"

#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"

void ListFailurePopup::Show() {
  TesmarGroup::Popup::PopupEventArgs popup;
  popup.PopupName = popupName;
  popup.Title = title;
  popup.Message = message;
  TesmarGroup::Popup::PopupManager::ShowPopup(popup);
}

namespace {
// Initializing this reference does the registration, so no code has to call it. The quoted names
// are what design-time data refers to: renaming one here breaks the scenes that use it.
const engine::ComponentType& kListFailurePopup = engine::RegisterComponent<ListFailurePopup>("ListFailurePopup")
                                                     .Field("popupName", &ListFailurePopup::popupName)
                                                     .Field("title", &ListFailurePopup::title)
                                                     .Field("message", &ListFailurePopup::message)
                                                     .Operation("Show", &ListFailurePopup::Show);
}  // namespace
