#include "devserver/request_log.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace devserver {

bool IsSecretName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::array<const char*, 6> parts{"password", "secret", "token", "pin", "authorization", "deviceid"};
  return std::any_of(parts.begin(), parts.end(),
                     [&](const char* part) { return name.find(part) != std::string::npos; });
}

nlohmann::json Redact(const nlohmann::json& value) {
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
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
  while (start <= form.size()) {
    const auto end = std::min(form.find('&', start), form.size());
    const std::string piece = form.substr(start, end - start);
    const auto eq = piece.find('=');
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

RequestLog::RequestLog(const std::filesystem::path& file) {
  _file = std::fopen(file.c_str(), "ae");
  if (!_file) throw std::runtime_error("cannot open request log " + file.string());
}

RequestLog::~RequestLog() {
  if (_file) std::fclose(_file);
}

void RequestLog::Write(const nlohmann::json& entry) {
  // Invalid UTF-8 in a request must not cost the line.
  const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(_mutex);
  std::fwrite(line.data(), 1, line.size(), _file);
  std::fflush(_file);
}

}  // namespace devserver
