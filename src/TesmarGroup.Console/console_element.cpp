/*
 * Turns a log record into coloured rich text and hands it to the listeners of onLogTextChanged;
 * the row keeps no copy.
 */
#include "TesmarGroup.Console/console_element.h"

#include "platform/engine/component_registry.h"

namespace TesmarGroup::Console {

const char* ConsoleElement::ColourOf(LogType type) {
  switch (type) {
    case LogType::Error:
    case LogType::Assert:
    case LogType::Exception: return ERROR_COLOR;
    case LogType::Warning: return WARNING_COLOR;
    case LogType::Log: break;
  }
  return LOG_COLOR;
}

// An Error record gives its condition in #CD4239, a line break, then the stack trace in #A4A4A4.
// The two closing breaks stay even when the trace is empty.
std::string ConsoleElement::RowText(const Log& log) {
  return std::string("<color=") + ColourOf(log.Type()) + ">" + log.Condition() +
         "</color>\n<color=" + STACK_TRACE_COLOR + ">" + log.StackTrace() + "</color>\n\n";
}

void ConsoleElement::UpdateContent(const Log& log) { onLogTextChanged.Invoke(RowText(log)); }

}  // namespace TesmarGroup::Console

namespace {
using TesmarGroup::Console::ConsoleElement;
const engine::ComponentType& kConsoleElement =
    engine::RegisterComponent<ConsoleElement>("TesmarGroup.Console.ConsoleElement")
        .Field("onLogTextChanged", &ConsoleElement::onLogTextChanged);
}  // namespace
