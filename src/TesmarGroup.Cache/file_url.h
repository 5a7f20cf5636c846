#pragma once
// "file://" URLs of local paths. Every byte outside the unreserved set and "/" is
// percent-encoded, so spaces, "#", "?" and "%" in a folder name survive the round trip
// through a URL parser.
#include <string>
#include <string_view>

namespace TesmarGroup::Cache {

// `path` must be absolute: "/a b/c" gives "file:///a%20b/c".
std::string FileUrl(std::string_view absolutePath);

}  // namespace TesmarGroup::Cache
