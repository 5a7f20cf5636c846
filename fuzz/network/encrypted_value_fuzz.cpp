// Encrypted stored values: any stored text either decrypts or throws std::runtime_error, and
// every text encrypts and decrypts back to itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "app/network/player_prefs_encrypter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using TesmarGroup::Utiles::PlayerPrefsEncrypter;
  FuzzedDataProvider input(data, size);
  PlayerPrefsEncrypter::passPhrase = input.ConsumeRandomLengthString(24);
  PlayerPrefsEncrypter::initVector = input.ConsumeBool() ? "0123456789abcdef" : input.ConsumeRandomLengthString(20);
  std::string salt = input.ConsumeRandomLengthString(24);
  std::string plain = input.ConsumeRandomLengthString(128);
  std::string stored = input.ConsumeRemainingBytesAsString();

  try {
    std::string cipher = PlayerPrefsEncrypter::Encrypt(plain, salt);
    if (PlayerPrefsEncrypter::Decrypt(cipher, salt) != plain) {
      std::fprintf(stderr, "encrypted text does not decrypt to itself\n");
      std::abort();
    }
  } catch (const std::runtime_error&) {  // an IV that is not 16 bytes
  }
  try {
    (void)PlayerPrefsEncrypter::Decrypt(stored, salt);
  } catch (const std::runtime_error&) {}
  return 0;
}
