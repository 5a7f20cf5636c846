/*
 * Tells whether a permission is held at this moment and asks the user for it if not. The named
 * checks translate their value and end in CheckPermissionAndroidRequest. No answer is awaited: the
 * caller gets false at once and has to check again later.
 */
#include "app/collections/android_request_permission.h"

#include "platform/android.h"

namespace TesmarGroup::Utiles {

std::string AndroidPermissionOf(permissionEnum permission) {
  switch (permission) {
    case permissionEnum::camera: return android::Permission::Camera;
    case permissionEnum::storage: return android::Permission::ReadExternalStorage;
    case permissionEnum::microphone: return android::Permission::RecordAudio;
  }
  // Reached by a number without an enumerator, such as 3; the empty name is what CheckPermission
  // takes as unknown.
  return {};
}

bool AndroidRequestPermission::CheckPermission(permissionEnum permission) {
  const std::string name = AndroidPermissionOf(permission);
  if (name.empty()) return false;
  return CheckPermissionAndroidRequest(name);
}

bool AndroidRequestPermission::CheckPermissionAndroidRequest(const std::string& permission) {
  auto& services = android::AndroidServices::Get();
  if (services.HasUserAuthorizedPermission(permission)) return true;
  services.RequestUserPermission(permission, {});
  return false;
}

bool AndroidRequestPermission::CheckPermissionIOSRequest(UserAuthorization permission) {
  // The device's own permission store answers for both platforms here.
  switch (permission) {
    case UserAuthorization::WebCam: return CheckPermissionAndroidRequest(android::Permission::Camera);
    case UserAuthorization::Microphone: return CheckPermissionAndroidRequest(android::Permission::RecordAudio);
  }
  // A value other than 1 or 2 counts as not granted, and nothing is asked.
  return false;
}

}  // namespace TesmarGroup::Utiles
