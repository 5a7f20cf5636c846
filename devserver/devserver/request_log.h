#pragma once
// The request log: one JSON object per line, with every secret replaced by "[redacted]".

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace devserver {

bool IsSecretName(std::string name);
// Redacts secret members of objects at any depth.
nlohmann::json Redact(const nlohmann::json& value);
// Redacts the values of secret fields in a form or query text; other values are kept.
std::string RedactForm(const std::string& form);

class RequestLog {
 public:
  explicit RequestLog(const std::filesystem::path& file);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  void Write(const nlohmann::json& entry);

 private:
  std::mutex _mutex;
  std::FILE* _file = nullptr;
};

}  // namespace devserver
