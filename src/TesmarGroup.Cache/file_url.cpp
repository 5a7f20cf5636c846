#include "TesmarGroup.Cache/file_url.h"

#include <stdexcept>

namespace TesmarGroup::Cache {

std::string FileUrl(std::string_view absolutePath) {
  if (absolutePath.empty() || absolutePath.front() != '/')
    throw std::invalid_argument("a file URL needs an absolute path");
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  url.reserve(url.size() + absolutePath.size());
  for (unsigned char c : absolutePath) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      // The high four bits give the first digit and the low four the second: a space, 0x20,
      // becomes "%20".
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

}  // namespace TesmarGroup::Cache
