#pragma once
// One row of the console: the record's text in the colour of its kind, the call stack under it.
#include <string>

#include "TesmarGroup.Console/log.h"
#include "platform/engine/component.h"
#include "platform/engine/events.h"

namespace TesmarGroup::Console {

class ConsoleElement : public engine::Component {
 public:
  static constexpr const char* ERROR_COLOR = "#CD4239";
  static constexpr const char* WARNING_COLOR = "#FFC65B";
  static constexpr const char* LOG_COLOR = "#BFBFBF";
  static constexpr const char* STACK_TRACE_COLOR = "#A4A4A4";

  engine::UnityEvent<const std::string&> onLogTextChanged;

  void UpdateContent(const Log& log);

  static const char* ColourOf(LogType type);
  static std::string RowText(const Log& log);
};

}  // namespace TesmarGroup::Console
