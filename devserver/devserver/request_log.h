#pragma once
// The request log: one JSON object per line, with every secret replaced by "[redacted]".

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace devserver {

bool IsSecretName(std::string name);
// Redacts secret members of objects at any depth.
nlohmann::json Redact(const nlohmann::json& value);
// Redacts the values of secret fields in a form or query text; other values are kept.
std::string RedactForm(const std::string& form);

// One JSON object built as text, member by member: a line is written for every request, and a
// document tree costs more than the request itself. Texts that are not valid UTF-8 have the bad
// bytes replaced, as nlohmann's `replace` does.
class LogLine {
 public:
  LogLine& Add(std::string_view key, std::string_view text);
  LogLine& Add(std::string_view key, const char* text) { return Add(key, std::string_view(text)); }
  LogLine& Add(std::string_view key, const std::string& text) { return Add(key, std::string_view(text)); }
  LogLine& Add(std::string_view key, std::int64_t number);
  LogLine& Add(std::string_view key, const nlohmann::json& value);
  // Opens a nested object under `key`; End closes it.
  LogLine& Begin(std::string_view key);
  LogLine& End();
  // The finished line, newline included.
  std::string Finish();

 private:
  void Key(std::string_view key);
  void AppendText(std::string_view text);

  std::string _text = "{";
  bool _first = true;
};

class RequestLog {
 public:
  explicit RequestLog(const std::filesystem::path& file);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  // One line, newline included, written with one call: appends of whole lines never interleave.
  void Write(std::string_view line);

 private:
  int _fd = -1;
};

}  // namespace devserver
