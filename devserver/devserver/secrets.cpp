/*
 * Supplies random values, digests, text encodings and password hashing on top of OpenSSL. Tokens
 * and salts start from RandomBytes, and binary results become text through Hex or Base64Encode.
 * HashPassword packs what a later check needs into one string, which VerifyPassword takes apart,
 * recomputes and compares with ConstantTimeEquals. Failures inside OpenSSL's random, digest and
 * key derivation calls throw, while undecodable input is reported in the return value.
 */
#include "devserver/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

namespace devserver {

// The result is raw binary and may contain zero bytes, so pass it on with its length.
std::string RandomBytes(std::size_t count) {
  std::string out(count, '\0');
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("RAND_bytes failed");
  }
  return out;
}

namespace {

std::string RandomFromAlphabet(std::string_view alphabet, std::size_t length) {
  // Reject bytes above the largest multiple of the alphabet size so every symbol is equally likely.
  const unsigned limit = 256 - (256 % alphabet.size());
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    for (unsigned char c : RandomBytes(length)) {
      // Rejected bytes can leave a round short, so the outer loop draws again; the length test
      // discards any surplus.
      if (c < limit && out.size() < length) out.push_back(alphabet[c % alphabet.size()]);
    }
  }
  return out;
}

}  // namespace

std::string RandomAlphanumeric(std::size_t length) {
  return RandomFromAlphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", length);
}

std::string RandomDigits(std::size_t length) { return RandomFromAlphabet("0123456789", length); }

// 32 random bytes, written as 64 hex characters.
std::string NewToken() { return Hex(RandomBytes(32)); }

std::string Hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string Sha256Hex(std::string_view text) {
  // Fetched once: looking the algorithm up on every call takes OpenSSL's global locks.
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  // A failed fetch leaves the static pointer null for good, so later calls throw here as well.
  if (!sha256 || EVP_Digest(text.data(), text.size(), digest, nullptr, sha256, nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return Hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string Base64Encode(std::string_view bytes) {
  // Four characters for each started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock appends. A 16-byte salt needs 24 + 1; the resize then drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3 + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts padding as zero bytes.
  if (!text.empty() && text.back() == '=') --size;
  // With 24 characters ending in "==", 18 bytes are decoded and both steps apply, leaving 16.
  if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

namespace {

std::string Pbkdf2(std::string_view password, std::string_view salt, int iterations) {
  unsigned char key[32];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                        EVP_sha256(), sizeof key, key) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return std::string(reinterpret_cast<const char*>(key), sizeof key);
}

// Keeps empty parts, so "a$$b" gives three. The parts are views into `text`, which must outlive
// them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto pos = text.find(sep, start);
    parts.push_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) return parts;
    start = pos + 1;
  }
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
  const std::string salt = RandomBytes(16);
  // The iteration count travels with the hash, so changing it for new passwords leaves stored ones
  // verifiable. "$" does not occur in Base64, so the four fields split cleanly.
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + Base64Encode(salt) + "$" +
         Base64Encode(Pbkdf2(password, salt, iterations));
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  const auto parts = Split(stored, '$');
  // A stored value that does not parse counts as a mismatch, not an error.
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
  int iterations = 0;
  try {
    // stoi throws for text that is no number and for one that does not fit an int.
    iterations = std::stoi(std::string(parts[1]));
  } catch (...) { return false; }
  const auto salt = Base64Decode(parts[2]);
  const auto hash = Base64Decode(parts[3]);
  if (iterations <= 0 || !salt || !hash) return false;
  return ConstantTimeEquals(Pbkdf2(password, *salt, iterations), *hash);
}

// The time taken does not show where two equal-length inputs differ; a difference in length
// returns at once.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace devserver
