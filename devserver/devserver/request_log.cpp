/*
 * Builds log lines and appends them to a file. Redact and RedactForm mask secret values by name,
 * using IsSecretName, and have to run before the data is added, since LogLine writes what it is
 * given. LogLine grows one JSON text through Add, Begin and End, and Finish hands it over for
 * RequestLog::Write.
 */
#include "devserver/request_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace devserver {

// A part found anywhere in the name is enough, in any letter case: "refreshToken" matches "token".
bool IsSecretName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<const char*, 6> parts{"password", "secret", "token", "pin", "authorization", "deviceid"};
  return std::any_of(parts.begin(), parts.end(),
                     [&](const char* part) { return name.find(part) != std::string::npos; });
}

nlohmann::json Redact(const nlohmann::json& value) {
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    // A secret key hides its whole value, even an object or array, without descending into it.
    for (const auto& [key, item] : value.items())
      out[key] = IsSecretName(key) ? nlohmann::json("[redacted]") : Redact(item);
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(Redact(item));
    return out;
  }
  return value;
}

std::string RedactForm(const std::string& form) {
  std::string out;
  std::size_t start = 0;
  // `<=` lets a final empty piece through, so the "&" at the end of "a=1&" is kept.
  while (start <= form.size()) {
    const auto end = std::min(form.find('&', start), form.size());
    const std::string piece = form.substr(start, end - start);
    const auto eq = piece.find('=');
    // `start > 0` covers a leading "&", where the output is still empty at the second piece.
    if (!out.empty() || start > 0) out += '&';
    if (eq != std::string::npos && IsSecretName(piece.substr(0, eq))) {
      out += piece.substr(0, eq) + "=[redacted]";
    } else {
      out += piece;
    }
    start = end + 1;
  }
  return out;
}

LogLine& LogLine::Add(std::string_view key, std::string_view text) {
  Key(key);
  AppendText(text);
  return *this;
}

LogLine& LogLine::Add(std::string_view key, std::int64_t number) {
  Key(key);
  _text += std::to_string(number);
  return *this;
}

LogLine& LogLine::Add(std::string_view key, const nlohmann::json& value) {
  Key(key);
  // Compact output escapes line breaks inside strings, so the entry stays on one line.
  _text += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return *this;
}

LogLine& LogLine::Begin(std::string_view key) {
  Key(key);
  _text += '{';
  // The first member inside takes no comma. End sets the flag to false, because the outer object
  // now has a member: {"a":{"b":1},"c":2}.
  _first = true;
  return *this;
}

LogLine& LogLine::End() {
  _text += '}';
  _first = false;
  return *this;
}

// Moves the text out, so call it once, after every Begin has had its End.
std::string LogLine::Finish() {
  _text += "}\n";
  return std::move(_text);
}

void LogLine::Key(std::string_view key) {
  if (!_first) _text += ',';
  _first = false;
  AppendText(key);
  _text += ':';
}

void LogLine::AppendText(std::string_view text) {
  // Printable ASCII without quotes or backslashes needs no escaping and is copied directly.
  const bool plain = std::all_of(text.begin(), text.end(),
                                 [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (plain) {
    _text += '"';
    _text += text;
    _text += '"';
    return;
  }
  // Escapes and invalid UTF-8 are left to the JSON library.
  _text += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

RequestLog::RequestLog(const std::filesystem::path& file) {
  // O_APPEND makes each write land at the current end of the file.
  _fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (_fd < 0) throw std::runtime_error("cannot open request log " + file.string());
}

RequestLog::~RequestLog() {
  if (_fd >= 0) ::close(_fd);
}

void RequestLog::Write(std::string_view line) {
  // A failed write loses the line, never the request.
  while (!line.empty()) {
    const auto written = ::write(_fd, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    // After a short write, the loop goes on with the rest.
    line.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace devserver
