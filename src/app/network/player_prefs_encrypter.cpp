/*
 * Turns text into Base64 cipher text and back, and keeps such values in the stored settings.
 * Encrypt and Decrypt each derive the AES key afresh from the shared pass phrase and the caller's
 * salt, so reading needs the same salt as writing. Init has to supply the pass phrase and IV
 * first. SetString and GetString put the pair around the engine's stored settings and let its
 * exceptions through to the caller.
 */
#include "app/network/player_prefs_encrypter.h"

#include "platform/crypto.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/player_prefs.h"

namespace TesmarGroup::Utiles {

namespace {

// The IV is no part of the key, but its length is checked here so that both directions stop before
// any cipher call.
crypto::Bytes DeriveKey(const std::string& salt) {
  if (PlayerPrefsEncrypter::passPhrase.empty() || PlayerPrefsEncrypter::initVector.size() != crypto::kAesBlockSize)
    throw std::runtime_error("Encrypted settings are not configured");
  // keySize counts bits and the derivation wants bytes: 256 / 8 gives the 32 bytes AES-256 takes.
  auto key = crypto::Pbkdf1Sha256(crypto::AsBytes(PlayerPrefsEncrypter::passPhrase), crypto::AsBytes(salt),
                                  PlayerPrefsEncrypter::passwordIterations, PlayerPrefsEncrypter::keySize / 8);
  if (!key) throw std::runtime_error("Key derivation failed: " + key.Error());
  return std::move(key).Value();
}

}  // namespace

void PlayerPrefsEncrypter::Init(const platform::BuildSettings& config) {
  passPhrase = config.pass_phrase;
  saltValue = config.salt_text;
  initVector = config.init_vector;
  engine::Debug::AddSecret(passPhrase);
}

std::string PlayerPrefsEncrypter::Encrypt(const std::string& plainText, const std::string& salt) {
  crypto::Bytes key = DeriveKey(salt);
  // PKCS #7 always adds padding, so 16 bytes of text become 32 bytes of cipher, which is 44 Base64
  // characters.
  auto cipher = crypto::Aes256CbcEncrypt(key, crypto::AsBytes(initVector), crypto::AsBytes(plainText));
  if (!cipher) throw std::runtime_error("Encryption failed: " + cipher.Error());
  return crypto::Base64Encode(*cipher);
}

std::string PlayerPrefsEncrypter::Decrypt(const std::string& cipherText, const std::string& salt) {
  crypto::Bytes key = DeriveKey(salt);
  auto cipher = crypto::Base64Decode(cipherText);
  if (!cipher) throw std::runtime_error("Decryption failed: " + cipher.Error());
  auto plain = crypto::Aes256CbcDecrypt(key, crypto::AsBytes(initVector), *cipher);
  if (!plain) throw std::runtime_error("Decryption failed: " + plain.Error());
  return crypto::ToText(*plain);
}

void PlayerPrefsEncrypter::SetString(const std::string& key, const std::string& value, const std::string& salt) {
  // Encrypt runs before the store is touched, so when it throws the old value stays.
  engine::PlayerPrefs::SetString(key, Encrypt(value, salt));
  engine::PlayerPrefs::Save();
}

std::string PlayerPrefsEncrypter::GetString(const std::string& key, const std::string& salt) {
  return Decrypt(engine::PlayerPrefs::GetString(key), salt);
}

void PlayerPrefsEncrypter::EncryptText() {
  // The operation handles its own failures: an exception from any of the steps ends as an error
  // line in the log.
  try {
    std::string cipher = Encrypt(src, saltValue);
    engine::Debug::Log("Зашифрованный : " + cipher);
    engine::Debug::Log("Расшифрованый : " + Decrypt(cipher, saltValue));
    SetString("test", src, saltValue);
    // The result is dropped; reading back matters here only if it throws.
    GetString("test", saltValue);
  } catch (const std::exception& e) { engine::Debug::LogError(e.what()); }
}

}  // namespace TesmarGroup::Utiles

namespace {

using TesmarGroup::Utiles::PlayerPrefsEncrypter;
const engine::ComponentType& kPlayerPrefsEncrypter =
    engine::RegisterComponent<PlayerPrefsEncrypter>("TesmarGroup.Utiles.PlayerPrefsEncrypter")
        .Field("src", &PlayerPrefsEncrypter::src)
        .Field("key", &PlayerPrefsEncrypter::key)
        .Operation("EncryptText", &PlayerPrefsEncrypter::EncryptText);

}  // namespace
