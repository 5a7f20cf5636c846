/*
 * Shows the popup described by popupData and raises onPopupClose when it has hidden. Each call
 * first wraps OnHide, so the callback already there runs before the event.
 */
#include "app/startup/popup_repeater.h"

#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"

namespace TesmarGroup::Popup {

void PopupRepeater::ShowPopup() {
  engine::Handle<PopupRepeater> self(this);
  popupData.OnHide = [previous = std::move(popupData.OnHide), self](engine::GameObject* popup) {
    if (previous) previous(popup);
    // The popup can outlive this component; the event is then skipped, while the earlier callback
    // still runs.
    if (self) self->onPopupClose.Invoke();
  };
  PopupManager::ShowPopup(popupData);
}

}  // namespace TesmarGroup::Popup

namespace {

const engine::ComponentType& kPopupRepeater =
    engine::RegisterComponent<TesmarGroup::Popup::PopupRepeater>("TesmarGroup.Popup.PopupRepeater")
        .Field("onPopupClose", &TesmarGroup::Popup::PopupRepeater::onPopupClose)
        .Operation("ShowPopup", &TesmarGroup::Popup::PopupRepeater::ShowPopup);

}  // namespace
