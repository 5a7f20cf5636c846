#pragma once
// Opens the system's settings page of this application, where a refused permission is granted.
#include "platform/engine/component.h"

class OpenAppSettings : public engine::Component {
 public:
  static constexpr const char* kAction = "android.settings.APPLICATION_DETAILS_SETTINGS";
  static constexpr const char* kCategory = "android.intent.category.DEFAULT";

  void OpenApplicationSettings();
};
