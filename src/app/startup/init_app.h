#pragma once
// Sends the UI to onboarding on the very first start and to the main screen afterwards.
#include "platform/engine/component.h"

class InitApp : public engine::Component {
 public:
  static constexpr const char* FirstStartKey = "FirstStart";
  void CheckFirstStart();
};
