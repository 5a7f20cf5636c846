#include "runtime/log/redactor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace runtime {
namespace {

constexpr std::array<std::string_view, 13> kSensitiveNames = {
    "password", "client_secret",  "access_token",  "refresh_token", "pin",       "token",      "deviceID",
    "secret",   "admin_password", "demo_password", "pass_phrase",   "salt_text", "init_vector"};

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

using Range = std::pair<size_t, size_t>;  // [begin, end) of text to replace

// End of a JSON string whose contents start at `p` (index of the closing quote, or size).
size_t JsonStringEnd(std::string_view t, size_t p) {
  while (p < t.size()) {
    if (t[p] == '\\') {
      p += 2;
      continue;
    }
    if (t[p] == '"') return p;
    ++p;
  }
  return t.size();
}

// End of a JSON string that is itself inside a JSON string (\"name\":\"value\"), contents
// starting at `p`: the index of the backslash of the closing \", or size. The text is unescaped
// once on the fly, so a quote inside the value (\\\" there) does not end it.
size_t EscapedJsonStringEnd(std::string_view t, size_t p) {
  bool innerEscape = false;
  while (p < t.size()) {
    const size_t at = p;
    char c = t[p++];
    if (c == '\\') {
      if (p >= t.size()) break;
      c = t[p++];
    }
    if (innerEscape) {
      innerEscape = false;
    } else if (c == '\\') {
      innerEscape = true;
    } else if (c == '"') {
      return at;
    }
  }
  return t.size();
}

size_t BareValueEnd(std::string_view t, size_t p, std::string_view stops) {
  while (p < t.size() && !IsSpace(t[p]) && stops.find(t[p]) == std::string_view::npos) ++p;
  return p;
}

// Credentials of an authorization value in [p, end): keeps the scheme word, redacts the rest.
Range AuthorizationCredentials(std::string_view t, size_t p, size_t end) {
  size_t w = p;
  while (w < end && IsWordChar(t[w])) ++w;
  if (w > p && w < end && IsSpace(t[w])) {
    size_t c = w;
    while (c < end && IsSpace(t[c])) ++c;
    size_t e = c;
    while (e < end && !IsSpace(t[e])) ++e;
    return {c, e};
  }
  size_t e = p;
  while (e < end && !IsSpace(t[e])) ++e;
  return {p, e};
}

}  // namespace

bool IsSensitiveName(std::string_view name) {
  for (std::string_view n : kSensitiveNames) {
    if (EqualsNoCase(name, n)) return true;
  }
  return false;
}

namespace {

void FindStructural(std::string_view t, std::vector<Range>& out) {
  size_t resumeAt = 0;  // nothing before this may start a new match
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == 'B' && i >= resumeAt && t.compare(i, 7, "Bearer ") == 0 && (i == 0 || !IsWordChar(t[i - 1]))) {
      size_t p = i + 7;
      while (p < t.size() && t[p] == ' ') ++p;
      size_t e = BareValueEnd(t, p, "\"',");
      if (e > p) {
        out.emplace_back(p, e);
        resumeAt = e;
        i = e - 1;
      }
      continue;
    }
    if (c != '=' && c != ':') continue;

    // The name before the separator: "name" (JSON), or a bare word.
    size_t n = i;
    if (c == ':') {
      while (n > 0 && (t[n - 1] == ' ' || t[n - 1] == '\t')) --n;
    }
    bool quoted = false;
    size_t nameEnd = n;
    bool escaped = false;  // JSON inside a JSON string: \"name\":\"value\"
    if (c == ':' && n > 0 && t[n - 1] == '"') {
      quoted = true;
      nameEnd = n - 1;
      if (nameEnd > 0 && t[nameEnd - 1] == '\\') {
        escaped = true;
        --nameEnd;
      }
    }
    size_t nameBegin = nameEnd;
    while (nameBegin > 0 && IsWordChar(t[nameBegin - 1])) --nameBegin;
    if (nameBegin == nameEnd || nameBegin < resumeAt) continue;
    if (quoted && (nameBegin == 0 || t[nameBegin - 1] != '"')) continue;
    const std::string_view name = t.substr(nameBegin, nameEnd - nameBegin);
    const bool authorization = EqualsNoCase(name, "authorization");
    if (!authorization && !IsSensitiveName(name)) continue;

    size_t p = i + 1;
    if (c == ':') {
      while (p < t.size() && IsSpace(t[p])) ++p;
    }
    Range value{p, p};
    if (escaped && t.compare(p, 2, "\\\"") == 0) {
      value = {p + 2, EscapedJsonStringEnd(t, p + 2)};
    } else if (p < t.size() && t[p] == '"' && c == ':') {
      value = {p + 1, JsonStringEnd(t, p + 1)};
    } else if (c == '=' && p < t.size() && (t[p] == '"' || t[p] == '\'')) {
      const size_t close = t.find(t[p], p + 1);
      value = {p + 1, close == std::string_view::npos ? t.size() : close};
    } else if (c == '=') {
      value = {p, BareValueEnd(t, p, "&\"'")};
    } else if (p < t.size() && (t[p] == '{' || t[p] == '[')) {
      continue;
    } else {
      value = {p, BareValueEnd(t, p, quoted ? ",}]\"'" : ",;&\"'")};
      const std::string_view v = t.substr(value.first, value.second - value.first);
      if (quoted && (v == "null" || v == "true" || v == "false")) continue;
    }
    if (authorization && value.second > value.first) {
      size_t valueEnd = value.second;
      if (!(p < t.size() && t[p] == '"')) {  // a header: the value runs to the end of its line
        valueEnd = t.find_first_of("\r\n", p);
        if (valueEnd == std::string_view::npos) valueEnd = t.size();
      }
      value = AuthorizationCredentials(t, value.first, valueEnd);
      // A value without a space ("Bearer" alone) has no credentials left to hide.
    }
    if (value.second > value.first) {
      out.push_back(value);
      resumeAt = value.second;
      i = value.second - 1;
    }
  }
}

}  // namespace

std::string RedactText(std::string_view text, const std::vector<std::string>& secrets) {
  std::string work;
  std::string_view t = text;
  for (const std::string& s : secrets) {
    if (s.size() < 4) continue;
    size_t pos = t.find(s);
    if (pos == std::string_view::npos) continue;
    std::string next;
    next.reserve(t.size());
    size_t from = 0;
    while (pos != std::string_view::npos) {
      next.append(t.substr(from, pos - from));
      next.append(kRedacted);
      from = pos + s.size();
      pos = t.find(s, from);
    }
    next.append(t.substr(from));
    work = std::move(next);
    t = work;
  }

  std::vector<Range> ranges;
  FindStructural(t, ranges);
  if (ranges.empty()) return std::string(t);
  std::string out;
  out.reserve(t.size());
  size_t from = 0;
  for (const auto& [b, e] : ranges) {
    out.append(t.substr(from, b - from));
    out.append(kRedacted);
    from = e;
  }
  out.append(t.substr(from));
  return out;
}

}  // namespace runtime
