/*
 * Parses and checks text that arrives from clients. ParseForm cuts a body into fields and passes
 * names and values through PercentDecode, while ParseBasic relies on Base64Decode from the secrets
 * code. Malformed credentials come back as nullopt and unacceptable names or addresses as false;
 * none of these functions throws for bad input of its own accord.
 */
#include "devserver/forms.h"

#include "devserver/secrets.h"

namespace devserver {

namespace {

// -1 marks a character that is not a hex digit, which PercentDecode tests before it combines two
// digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one UTF-8 code point; returns false on a malformed sequence.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& out) {
  // The lead byte tells how many continuation bytes follow, each adding six bits. For D0 90, D0
  // leaves 0x10, and (0x10 << 6) | 0x10 is 0x410, the first Cyrillic letter IsAcceptableUsername
  // allows.
  const auto c = static_cast<unsigned char>(text[i]);
  int extra = 0;
  if (c < 0x80) {
    out = c;
  } else if ((c & 0xE0) == 0xC0) {
    out = c & 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    out = c & 0x0F;
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    out = c & 0x07;
    extra = 3;
  } else {
    return false;
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
    out = (out << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  return true;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::map<std::string, std::string> ParseForm(std::string_view body) {
  std::map<std::string, std::string> fields;
  std::size_t start = 0;
  while (start < body.size()) {
    auto end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    // Split before decoding, so that an encoded "&" or "=" stays inside its name or value.
    // "a=1&&b" gives a = "1" and b = "".
    const auto piece = body.substr(start, end - start);
    if (!piece.empty()) {
      const auto eq = piece.find('=');
      const auto name = PercentDecode(piece.substr(0, eq));
      const auto value = eq == std::string_view::npos ? std::string() : PercentDecode(piece.substr(eq + 1));
      fields.emplace(name, value);
    }
    start = end + 1;
  }
  return fields;
}

std::optional<std::pair<std::string, std::string>> ParseBasic(std::string_view header) {
  constexpr std::string_view prefix = "Basic ";
  if (header.substr(0, prefix.size()) != prefix) return std::nullopt;
  const auto decoded = Base64Decode(header.substr(prefix.size()));
  if (!decoded) return std::nullopt;
  // The first colon separates, so "id:a:b" gives the secret "a:b".
  const auto colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return std::pair{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

bool IsAcceptableUsername(std::string_view username) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < username.size();) {
    char32_t c = 0;
    if (!NextCodePoint(username, i, c)) return false;
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.' || (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
    if (!ok) return false;
    // Counts code points, not bytes: three Cyrillic letters take six bytes but count as 3.
    ++count;
  }
  return count >= 3 && count <= 32;
}

bool IsValidEmail(std::string_view email) {
  if (email.size() < 5 || email.size() > 254) return false;
  const auto at = email.find('@');
  if (at == 0 || at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) return false;
  // unsigned char matters: as negative values, non-ASCII bytes would fall under the `<= ' '` test
  // and be refused.
  for (unsigned char c : email) {
    if (c <= ' ' || c == 0x7F || c == ',' || c == ';' || c == '<' || c == '>' || c == '"') return false;
  }
  const auto domain = email.substr(at + 1);
  const auto dot = domain.rfind('.');
  // A top-level part of at least two characters.
  return dot != std::string_view::npos && dot > 0 && domain.size() - dot - 1 >= 2 &&
         domain.find("..") == std::string_view::npos;
}

}  // namespace devserver
