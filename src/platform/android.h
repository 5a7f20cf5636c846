#pragma once
// Android services reached through the activity bridge: runtime permissions, starting an
// activity with an intent (the application-settings page), the SDK level, and
// notification channels.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/locator.h"

namespace android {

namespace Permission {
inline constexpr const char* Camera = "android.permission.CAMERA";
inline constexpr const char* RecordAudio = "android.permission.RECORD_AUDIO";
inline constexpr const char* ReadExternalStorage = "android.permission.READ_EXTERNAL_STORAGE";
inline constexpr const char* WriteExternalStorage = "android.permission.WRITE_EXTERNAL_STORAGE";
inline constexpr const char* ReadPhoneState = "android.permission.READ_PHONE_STATE";
}  // namespace Permission

enum class PermissionAnswer { Granted, Denied, DeniedDontAskAgain };

// The user's answer to one request; each callback may be empty.
struct PermissionCallbacks {
  std::function<void(const std::string& permission)> PermissionGranted;
  std::function<void(const std::string& permission)> PermissionDenied;
  std::function<void(const std::string& permission)> PermissionDeniedAndDontAskAgain;
};

struct PermissionResult {
  std::string permission;
  PermissionAnswer answer = PermissionAnswer::Denied;
};

struct Intent {
  std::string action;
  std::string data;  // a URI, e.g. "package:org.example.app"
  std::vector<std::string> categories;
  int32_t flags = 0;
};
inline constexpr int32_t FLAG_ACTIVITY_NEW_TASK = 0x10000000;

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  int importance = 0;
};

// A bridge call's outcome: an empty error is success.
struct BridgeResult {
  std::string error;
  bool ok() const { return error.empty(); }
};

class IAndroidServices {
 public:
  virtual ~IAndroidServices() = default;

  virtual bool HasUserAuthorizedPermission(const std::string& permission) = 0;
  // Shows the system's question; the answer arrives later, on the main thread.
  virtual void RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) = 0;
  // Several at once; one result per permission, in the order asked.
  virtual void RequestUserPermissions(std::vector<std::string> permissions,
                                      std::function<void(const std::vector<PermissionResult>&)> done) = 0;

  virtual std::string PackageName() = 0;
  virtual BridgeResult StartActivity(const Intent& intent) = 0;

  // "SDK_INT" of "android.os.Build$VERSION"; nothing when it cannot be read.
  virtual std::optional<int> SdkLevel() = 0;
  virtual BridgeResult CreateNotificationChannel(const NotificationChannel& channel) = 0;
};

// Not on Android: nothing is granted, requests are never answered, bridge calls fail.
class NullAndroidServices final : public IAndroidServices {
 public:
  bool HasUserAuthorizedPermission(const std::string&) override { return false; }
  void RequestUserPermission(const std::string&, PermissionCallbacks) override {}
  void RequestUserPermissions(std::vector<std::string>,
                              std::function<void(const std::vector<PermissionResult>&)>) override {}
  std::string PackageName() override { return {}; }
  BridgeResult StartActivity(const Intent&) override { return {"no Android activity"}; }
  std::optional<int> SdkLevel() override { return std::nullopt; }
  BridgeResult CreateNotificationChannel(const NotificationChannel&) override { return {"no Android activity"}; }
};

using AndroidServices = platform::Locator<IAndroidServices, NullAndroidServices>;

}  // namespace android
