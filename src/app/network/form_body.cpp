/*
 * Builds and takes apart form bodies. FormValue escapes single values before the body is joined,
 * and SplitFormBody cuts the joined text first and unescapes afterwards, so escaped separators
 * cannot be mistaken for real ones.
 */
#include "app/network/form_body.h"

#include <stdexcept>

namespace TesmarGroup::Network {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string FormValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // The unsigned type keeps bytes above 127 positive, so both table indexes stay within 0 to 15:
  // byte 0xE9 gives 14 and 9, written "%E9".
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string FormUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied unchanged. For "%26" the
    // digits give 2 * 16 + 6 = 38, which is "&".
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> SplitFormBody(std::string_view postData) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  while (true) {
    size_t amp = postData.find('&', start);
    std::string_view piece =
        postData.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    size_t eq = piece.find('=');
    // An empty body, a doubled "&" and a trailing "&" each produce an empty piece and therefore
    // throw. "a=" passes with an empty value.
    if (eq == std::string_view::npos)
      throw std::invalid_argument("Form piece without \"=\": a field needs a name and a value");
    std::string_view name = piece.substr(0, eq);
    std::string_view value = piece.substr(eq + 1);
    if (size_t second = value.find('='); second != std::string_view::npos) value = value.substr(0, second);
    fields.emplace_back(FormUnescape(name), FormUnescape(value));
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return fields;
}

}  // namespace TesmarGroup::Network
