#pragma once
// Build settings of a run: read from a JSON file, then overridden by COMPANION_<NAME> environment
// variables. No secret has a value in code.
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/build_settings.h"

namespace runtime {

// What the application reads, and what only the host needs.
struct Config : platform::BuildSettings {
  std::string ca_file;  // empty: the system's certificate store
  std::string data_dir;
  std::string app_version = COMPANION_VERSION;
};

struct ConfigField {
  std::string_view name;  // the JSON key; the variable is COMPANION_ + name in upper case
  std::string Config::*member;
  bool secret;
};

std::span<const ConfigField> ConfigFields();

class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads `file` (an empty path reads none) and applies the environment. Throws ConfigError when the
// file cannot be read, is not a JSON object, has a member of another type or an unknown key.
Config LoadConfig(const std::filesystem::path& file);

// A non-empty COMPANION_<NAME> replaces the value.
void ApplyEnvironment(Config& config);

// What keeps the config from serving a run, one readable line each; empty when it is complete.
// Administrator and demo settings are optional (only the admin panel and demo sign-up use them).
std::vector<std::string> ValidateConfig(const Config& config);

// Registers every secret value with the engine log so that no line shows it.
void RegisterConfigSecrets(const Config& config);

}  // namespace runtime
