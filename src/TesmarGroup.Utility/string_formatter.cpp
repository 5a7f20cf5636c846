/*
 * Formats a value by the component's template and passes the text to the listeners of
 * stringResult.
 */
#include "TesmarGroup.Utility/string_formatter.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

void StringFormatter::FormatTemplate(const TesmarGroup::Utility::FormatValue& value) {
  // Without listeners the format is not even parsed, so a malformed one goes unlogged.
  if (stringResult.listenerCount() == 0) return;
  std::string text;
  try {
    // The span holds one argument, so only index 0 is valid in a template.
    text = formatString.empty() ? TesmarGroup::Utility::DefaultText(value)
                                : TesmarGroup::Utility::FormatComposite(formatString, {&value, 1});
  } catch (const TesmarGroup::Utility::FormatError& e) {
    engine::Debug::LogError("StringFormatter '" + formatString + "': " + e.what());
    return;
  }
  // Outside the try, so a listener's FormatError is not logged as this template's.
  stringResult.Invoke(text);
}

namespace {

const engine::ComponentType& kStringFormatter =
    engine::RegisterComponent<StringFormatter>("StringFormatter")
        .Field("stringResult", &StringFormatter::stringResult)
        .Field("formatString", &StringFormatter::formatString)
        .Operation("Format", static_cast<void (StringFormatter::*)(const std::string&)>(&StringFormatter::Format));

}  // namespace
