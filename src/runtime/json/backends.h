#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/json/value_reader.h"

namespace json::backends {

// Documents nesting arrays and objects deeper than this are refused, so that reading
// never exhausts the stack. It stays below simdjson's own limit of 1024.
inline constexpr std::size_t kMaxDepth = 1000;

inline Status TooDeep() {
  return Status::Failure("JSON text nests deeper than " + std::to_string(kMaxDepth) + " levels");
}

// No JSON text holds a NUL byte (in a string it must be escaped), but nlohmann's lexer
// takes one for the end of the input and would accept "{}\0anything".
inline Status RefuseNul(std::string_view text) {
  if (const auto at = text.find('\0'); at != std::string_view::npos)
    return Status::Failure("JSON text does not parse: a NUL byte at offset " + std::to_string(at));
  return {};
}

// A DOM parse that refuses text nesting deeper than `maxDepth`.
Status ParseDom(std::string_view text, nlohmann::json& out, std::size_t maxDepth = kMaxDepth);

Status ParseWithSimdjson(std::string_view text, ValueReader::ElementFn root);
Status ParseWithNlohmann(std::string_view text, ValueReader::ElementFn root);
Status ReadNlohmannValue(const nlohmann::json& value, ValueReader::ElementFn root);

}  // namespace json::backends
