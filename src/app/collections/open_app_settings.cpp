/*
 * Starts an Android activity that takes this application's own package as its data; a failure is
 * logged and goes no further.
 */
#include "app/collections/open_app_settings.h"

#include "platform/android.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

void OpenAppSettings::OpenApplicationSettings() {
  auto& services = android::AndroidServices::Get();
  const std::string package = services.PackageName();
  // Without a name the data would be the bare scheme and point at no application.
  if (package.empty()) {
    engine::Debug::LogError("Cannot open the application settings: no package name");
    return;
  }
  android::Intent intent;
  intent.action = kAction;
  // For com.example.app the data is package:com.example.app, the form Android uses to name one
  // application.
  intent.data = "package:" + package;
  intent.categories = {kCategory};
  // Android requires this flag when an activity is started from a context that is not itself an
  // activity.
  intent.flags = android::FLAG_ACTIVITY_NEW_TASK;
  if (auto result = services.StartActivity(intent); !result.ok()) {
    engine::Debug::LogError("Cannot open the application settings: " + result.error);
    return;
  }
  engine::Debug::Log("Opened the application settings of " + package);
}

namespace {

const engine::ComponentType& kOpenAppSettings =
    engine::RegisterComponent<OpenAppSettings>("OpenAppSettings")
        .Operation("OpenApplicationSettings", &OpenAppSettings::OpenApplicationSettings);

}  // namespace
