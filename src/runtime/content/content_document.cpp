#include "runtime/content/content_document.h"

#include <algorithm>
#include <memory>

namespace runtime {

simdjson::simdjson_result<simdjson::dom::element> ParseDocument(std::string_view bytes) {
  thread_local simdjson::dom::parser parser;
  // simdjson reads a little past the end of its input: the bytes go to a padded buffer that, like
  // the parser, serves the next file, instead of one made and freed per file.
  thread_local std::unique_ptr<char[]> padded;
  thread_local size_t capacity = 0;
  if (capacity < bytes.size() + simdjson::SIMDJSON_PADDING) {
    capacity = std::max(bytes.size() + simdjson::SIMDJSON_PADDING, 2 * capacity);
    padded = std::make_unique_for_overwrite<char[]>(capacity);
  }
  std::copy(bytes.begin(), bytes.end(), padded.get());
  std::fill_n(padded.get() + bytes.size(), simdjson::SIMDJSON_PADDING, '\0');
  return parser.parse(padded.get(), bytes.size(), false);
}

}  // namespace runtime
