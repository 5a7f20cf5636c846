#include "app/startup/popup_repeater.h"

#include "app/startup/popup_manager.h"

namespace TesmarGroup::Popup {

void PopupRepeater::ShowPopup() {
  engine::Handle<PopupRepeater> self(this);
  popupData.OnHide = [previous = std::move(popupData.OnHide), self](engine::GameObject* popup) {
    if (previous) previous(popup);
    if (self) self->onPopupClose.Invoke();
  };
  PopupManager::ShowPopup(popupData);
}

}  // namespace TesmarGroup::Popup
