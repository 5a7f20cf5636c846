/*
 * Sends text to the nlohmann backend when the options name it and to simdjson otherwise, and sends
 * a ready-made tree to the DOM reader.
 */
#include "platform/json.h"
#include "runtime/json/backends.h"

namespace json {

Status Parse(std::string_view text, ValueReader::ElementFn root, const ReadOptions& options) {
  switch (options.backend) {
    case Backend::Nlohmann: return backends::ParseWithNlohmann(text, root);
    case Backend::Default:
    case Backend::Simdjson: break;
  }
  return backends::ParseWithSimdjson(text, root);
}

Status ReadValue(const nlohmann::json& value, ValueReader::ElementFn root) {
  return backends::ReadNlohmannValue(value, root);
}

}  // namespace json
