#pragma once
// The day-of-use mission: counts the later calendar days on which the application was opened
// and completes "DayConversion" on the fourth. Dates are stored as "YYYY-MM-DD".
#include "platform/engine/component.h"

class DayConversionController : public engine::Component {
 public:
  static constexpr const char* LastDayKey = "lastDayOfEntry";
  static constexpr const char* CounterKey = "conversionDay";
  static constexpr const char* MissionKey = "DayConversion";
  static constexpr int DaysToComplete = 4;

  bool checkOnStart = true;  // the screen's start runs the check once

  void Start() override {
    if (checkOnStart) CheckConversion();
  }
  void CheckConversion();
};
