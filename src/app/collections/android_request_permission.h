#pragma once
// Runtime permissions by the application's own names: a test that asks for the permission
// when it is missing, so the next press finds it granted.
#include <string>

namespace TesmarGroup::Utiles {

enum class permissionEnum { camera = 0, storage = 1, microphone = 2 };

// The kinds of user authorisation an iOS build asks for.
enum class UserAuthorization { WebCam = 1, Microphone = 2 };

class AndroidRequestPermission {
 public:
  // False for a value outside the table, without asking anything.
  static bool CheckPermission(permissionEnum permission);
  static bool CheckPermissionAndroidRequest(const std::string& permission);
  static bool CheckPermissionIOSRequest(UserAuthorization permission);
};

// The Android permission of a value; empty for a value outside the table.
std::string AndroidPermissionOf(permissionEnum permission);

}  // namespace TesmarGroup::Utiles
