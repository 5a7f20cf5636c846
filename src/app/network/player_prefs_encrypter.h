#pragma once
// Encrypted text values in the stored settings: AES-256-CBC with PKCS #7, the key from PBKDF1
// over SHA-256 (2 iterations) of the pass phrase and a salt, one IV for every value, Base64
// text. Values written with one pass phrase / IV are readable only with the same.
#include <stdexcept>
#include <string>

#include "platform/build_settings.h"
#include "platform/engine/component.h"
#include "platform/engine/process_state.h"

namespace TesmarGroup::Utiles {

class PlayerPrefsEncrypter : public engine::Component {
 public:
  // Build settings; Init takes them from the configuration.
  static inline engine::Static<std::string> passPhrase;
  static inline engine::Static<std::string> saltValue;
  static inline engine::Static<std::string> initVector;
  static constexpr const char* hashAlgorithm = "SHA256";
  static constexpr int passwordIterations = 2;
  static constexpr int keySize = 256;

  // Takes pass phrase, salt and IV from the configuration and keeps them out of the log.
  static void Init(const platform::BuildSettings& config);

  // Throw std::runtime_error when the settings are missing or the text cannot be handled.
  static std::string Encrypt(const std::string& plainText, const std::string& salt);
  static std::string Decrypt(const std::string& cipherText, const std::string& salt);

  // Stores Encrypt(value, salt) under key and saves the stored settings at once.
  static void SetString(const std::string& key, const std::string& value, const std::string& salt);
  static std::string GetString(const std::string& key, const std::string& salt);

  // Design time, for the test operation.
  std::string src;
  std::string key;  // not used
  void EncryptText();
};

}  // namespace TesmarGroup::Utiles
