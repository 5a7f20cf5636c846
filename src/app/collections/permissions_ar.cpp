/*
 * Decides when an AR screen prompts for permissions and passes single requests on to the platform.
 * The two checks are independent: CheckPermissions looks at the current grants on every call,
 * while CheckFirstForPopup relies on two stored integers so that its event fires once. The request
 * methods keep no result here, so a new grant is noticed when CheckPermissions next runs.
 */
#include "app/collections/permissions_ar.h"

#include "app/shared/popup_manager.h"
#include "platform/android.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/player_prefs.h"
#include "platform/image_tracking.h"

void PermissionsAR::CheckPermissions() {
  auto& services = android::AndroidServices::Get();
  // Both grants are needed to return early: a granted camera with a refused microphone still
  // brings up the popup.
  if (services.HasUserAuthorizedPermission(android::Permission::Camera) &&
      services.HasUserAuthorizedPermission(android::Permission::RecordAudio))
    return;
  TesmarGroup::Popup::PopupEventArgs popup;
  popup.PopupName = "PermissionCamera";
  popup.HideOnBackButton = false;
  TesmarGroup::Popup::PopupManager::ShowPopup(popup);
}

void PermissionsAR::RequestiOS() { tracking::ImageTracking::Get().RequestCameraPermission(); }

void PermissionsAR::RequestCamera() {
  android::AndroidServices::Get().RequestUserPermission(android::Permission::Camera, {});
}

void PermissionsAR::RequestStorage() {
  android::AndroidServices::Get().RequestUserPermission(android::Permission::WriteExternalStorage, {});
}

void PermissionsAR::CheckFirstForPopup() {
  // Goes on only when the first-start integer is non-zero and the popup integer is still zero.
  // With both at 0 it returns without storing anything, so a later call can still show the
  // explanation.
  if (engine::PlayerPrefs::GetInt(kPopupShownKey, 0) != 0 || engine::PlayerPrefs::GetInt(kFirstStartKey, 0) == 0)
    return;
  showPopup.Invoke();
  engine::PlayerPrefs::SetInt(kPopupShownKey, 1);
}

namespace {

const engine::ComponentType& kPermissionsAR = engine::RegisterComponent<PermissionsAR>("PermissionsAR")
                                                  .Field("showPopup", &PermissionsAR::showPopup)
                                                  .Operation("CheckPermissions", &PermissionsAR::CheckPermissions)
                                                  .Operation("RequestiOS", &PermissionsAR::RequestiOS)
                                                  .Operation("RequestCamera", &PermissionsAR::RequestCamera)
                                                  .Operation("RequestStorage", &PermissionsAR::RequestStorage)
                                                  .Operation("CheckFirstForPopup", &PermissionsAR::CheckFirstForPopup);

}  // namespace
