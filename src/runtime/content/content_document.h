#pragma once
// Content files are parsed with one simdjson parser per thread, whose buffers serve the next file.
#include <simdjson.h>

#include <string_view>

namespace runtime {

// Parses `bytes`; the document lasts until this thread parses the next one.
simdjson::simdjson_result<simdjson::dom::element> ParseDocument(std::string_view bytes);

}  // namespace runtime
