/*
 * Fills a popup instance from the caller's record, then queues it or shows it at once. Texts,
 * icon, hide flags, the hide listener and the OnCreated call all come before that last step, so
 * the popup is complete when it appears. The record is also written to: its Close becomes a
 * function that dismisses this popup.
 */
#include "app/shared/popup_manager.h"

#include <charconv>

#include "platform/engine/debug.h"
#include "platform/ui_views.h"

namespace TesmarGroup::Popup {

namespace {
std::string Seconds(double value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}
}  // namespace

void PopupManager::ShowPopup(PopupEventArgs& popupData) {
  ui::UIPopup* popup = ui::UIPopup::GetPopup(popupData.PopupName);
  if (!popup) return;

  // Texts are set only when they fit the template's label count: with two labels and an empty
  // Title, both labels keep the template's texts.
  if (popup->labelCount() == 1 && !popupData.Message.empty()) {
    popup->SetLabelTexts({popupData.Message});
  } else if (popup->labelCount() == 2 && !popupData.Title.empty() && !popupData.Message.empty()) {
    popup->SetLabelTexts({popupData.Title, popupData.Message});
  }
  if (popup->imageCount() == 1 && popupData.Icon) popup->SetImageSprites({popupData.Icon});

  popup->hideOnBackButton = popupData.HideOnBackButton;
  popup->hideOnClickAnywhere = popupData.HideOnClickAnywhere;
  popup->hideOnClickOverlay = popupData.HideOnClickOverlay;
  popup->hideOnClickContainer = popupData.HideOnClickContainer;

  if (popupData.OnHide) popup->hideFinished.AddListener(popupData.OnHide);
  if (popupData.OnCreated) popupData.OnCreated(popup->gameObject());

  engine::Handle<ui::UIPopup> shown(popup);
  // The earlier Close is chained, so after showing one record twice, a single Close call dismisses
  // both popups.
  popupData.Close = [previous = std::move(popupData.Close), shown] {
    if (previous) previous();
    if (shown) shown->Dismiss();  // also when it still waits in the queue
  };

  // A popup that nothing can dismiss hides itself, unless NoHide asks for it to stay.
  if (!popupData.NoHide && !popupData.HideOnBackButton && !popupData.HideOnClickAnywhere &&
      !popupData.HideOnClickOverlay && !popupData.HideOnClickContainer) {
    popup->autoHideAfterShow = true;
    engine::Debug::Log("Popup '" + popupData.PopupName + "' is set to auto-hide in " +
                       Seconds(popup->autoHideAfterShowDelay) + " seconds because you did not enable any hide option");
  }

  if (popupData.NotAddToQueue)
    popup->Show();
  else
    ui::PopupQueue::Add(popup);
}

void PopupManager::DebugPopup(const std::string&, const std::string&, const void*) {}

}  // namespace TesmarGroup::Popup
