#pragma once
// The AR screens' permission prompts: the "PermissionCamera" popup while the camera or the
// microphone is missing, the one-time explanation after the first start, direct requests.
#include "platform/engine/component.h"
#include "platform/engine/events.h"

class PermissionsAR : public engine::Component {
 public:
  static constexpr const char* kPopupShownKey = "PermissionPopup";
  static constexpr const char* kFirstStartKey = "FirstStart";

  engine::UnityEvent<> showPopup;

  void CheckPermissions();
  void RequestiOS();
  void RequestCamera();
  void RequestStorage();
  void CheckFirstForPopup();
};
