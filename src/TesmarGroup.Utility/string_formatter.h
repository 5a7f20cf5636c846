#pragma once
// Turns a value into a text, through an optional composite format, and hands it on.
#include <string>

#include "TesmarGroup.Utility/composite_format.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"

class StringFormatter : public engine::Component {
 public:
  engine::UnityEvent<const std::string&> stringResult;
  std::string formatString;  // may be empty: the value's default text

  void Format(int value) { FormatTemplate(TesmarGroup::Utility::FormatValue(static_cast<int64_t>(value))); }
  void Format(float value) { FormatTemplate(TesmarGroup::Utility::FormatValue(value)); }
  void Format(double value) { FormatTemplate(TesmarGroup::Utility::FormatValue(value)); }
  void Format(const std::string& value) { FormatTemplate(TesmarGroup::Utility::FormatValue(value)); }
  void Format(const char* value) { Format(std::string(value ? value : "")); }
  void Format(bool value) { FormatTemplate(TesmarGroup::Utility::FormatValue(value)); }

 private:
  // A malformed format is logged and nothing is emitted.
  void FormatTemplate(const TesmarGroup::Utility::FormatValue& value);
};
