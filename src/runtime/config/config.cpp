/*
 * Builds the run's settings from a JSON file and the environment, then checks them. One table of
 * names and member pointers drives reading, overriding and secret registration, so these steps
 * agree on the keys. LoadConfig throws on a malformed file but does not judge the values;
 * ValidateConfig does that separately and collects the problems instead of stopping at the first.
 * Secrets should be registered after loading, because the values are taken as they stand at that
 * moment.
 */
#include "runtime/config/config.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/debug.h"
#include "runtime/config/ca_file_check.h"

namespace runtime {
namespace {

// The flag marks values to be hidden from the log. A field of Config without a row here cannot be
// set by file or environment, and its key is rejected as unknown.
constexpr ConfigField kFields[] = {
    {"api_host", &Config::api_host, false},
    {"content_base_url", &Config::content_base_url, false},
    {"client_id", &Config::client_id, false},
    {"client_secret", &Config::client_secret, true},
    {"pass_phrase", &Config::pass_phrase, true},
    {"salt_text", &Config::salt_text, true},
    {"init_vector", &Config::init_vector, true},
    {"admin_username", &Config::admin_username, false},
    {"admin_password", &Config::admin_password, true},
    {"demo_email_domain", &Config::demo_email_domain, false},
    {"demo_password", &Config::demo_password, true},
    {"ca_file", &Config::ca_file, false},
    {"data_dir", &Config::data_dir, false},
    {"app_version", &Config::app_version, false},
};

// The match is exact and case-sensitive; null means there is no such key.
const ConfigField* FindField(std::string_view name) {
  for (const ConfigField& f : kFields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// Turns api_host into COMPANION_API_HOST. Only a to z change, so the result does not depend on the
// locale.
std::string EnvironmentName(std::string_view name) {
  std::string out = "COMPANION_";
  for (char c : name) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return out;
}

// True for an empty text, so callers check the length as well.
bool AllOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsBase64(char c) { return IsAlnum(c) || c == '+' || c == '/' || c == '='; }
bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7f; }

}  // namespace

std::span<const ConfigField> ConfigFields() { return kFields; }

// An empty path skips the file, leaving defaults and environment. File values are stored first and
// the environment is applied last, so it wins.
Config LoadConfig(const std::filesystem::path& file) {
  Config config;
  if (!file.empty()) {
    // Binary mode keeps the bytes unchanged, so the offset reported for a NUL byte is the one in
    // the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ConfigError("cannot read config file " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    // nlohmann's lexer ends the input at a NUL byte and would ignore whatever follows it.
    if (const auto nul = text.view().find('\0'); nul != std::string_view::npos)
      throw ConfigError("config file " + file.string() + " is not valid JSON: a NUL byte at offset " +
                        std::to_string(nul));
    nlohmann::json json;
    try {
      json = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {  // also numbers beyond a double
      // Parser errors are rethrown as ConfigError, so callers have one type to catch for a bad
      // file.
      throw ConfigError("config file " + file.string() + " is not valid JSON: " + e.what());
    }
    if (!json.is_object()) throw ConfigError("config file " + file.string() + " must hold a JSON object");
    for (const auto& [key, value] : json.items()) {
      const ConfigField* field = FindField(key);
      // An unknown key is an error, so a misspelt setting is noticed instead of silently ignored.
      if (!field) throw ConfigError("config file " + file.string() + ": unknown key \"" + key + "\"");
      if (!value.is_string()) {
        throw ConfigError("config file " + file.string() + ": \"" + key + "\" must be a string");
      }
      config.*(field->member) = value.get<std::string>();
    }
  }
  ApplyEnvironment(config);
  return config;
}

void ApplyEnvironment(Config& config) {
  for (const ConfigField& f : kFields) {
    const char* value = std::getenv(EnvironmentName(f.name).c_str());
    // A variable that is set but empty counts as unset: it cannot blank out a value from the file.
    if (value && *value) config.*(f.member) = value;
  }
}

std::vector<std::string> ValidateConfig(const Config& c) {
  std::vector<std::string> problems;
  // Each name listed here must also be in kFields, since the lookup result is used without a null
  // check.
  for (std::string_view required : {"api_host", "content_base_url", "client_id", "client_secret", "pass_phrase",
                                    "salt_text", "init_vector", "data_dir", "app_version"}) {
    if ((c.*(FindField(required)->member)).empty()) {
      problems.push_back(std::string(required) + " is missing (set it in the config file or " +
                         EnvironmentName(required) + ")");
    }
  }
  if (c.api_host.find("://") != std::string::npos) {
    problems.push_back("api_host must be a host name without a scheme");
  }
  // Searching backwards from position 0 tests the prefix only. The format checks skip empty
  // values, which the loop above has already reported as missing, so a field is not listed twice.
  if (!c.content_base_url.empty() && c.content_base_url.rfind("https://", 0) != 0) {
    problems.push_back("content_base_url must start with https://");
  }
  // The messages for malformed secrets name the field and the expected form but never quote the
  // value, since these lines are meant to be read.
  if (!c.client_secret.empty() && !(c.client_secret.size() == 41 && AllOf(c.client_secret, IsAlnum))) {
    problems.push_back("client_secret must be 41 ASCII letters and digits");
  }
  if (!c.salt_text.empty() && !(c.salt_text.size() == 24 && AllOf(c.salt_text, IsBase64))) {
    problems.push_back("salt_text must be 24 Base64 characters");
  }
  if (!c.init_vector.empty() && !(c.init_vector.size() == 16 && AllOf(c.init_vector, IsPrintableAscii))) {
    problems.push_back("init_vector must be 16 ASCII characters");
  }
  std::error_code ec;
  // The error code keeps the file check from throwing. Certificates are counted only if the file
  // exists, so a wrong path gives one problem, not two.
  if (!c.ca_file.empty() && !std::filesystem::is_regular_file(c.ca_file, ec)) {
    problems.push_back("ca_file " + c.ca_file + " does not exist");
  } else if (!c.ca_file.empty() && CountPemCertificates(c.ca_file) == 0) {
    problems.push_back("ca_file " + c.ca_file + " holds no PEM certificate");
  }
  return problems;
}

void RegisterConfigSecrets(const Config& config) {
  for (const ConfigField& f : kFields) {
    if (f.secret) engine::Debug::AddSecret(config.*(f.member));
  }
}

}  // namespace runtime
