/*
 * Hashes bytes with SHA-256 and MD5, derives keys, encrypts and decrypts with AES-256-CBC through
 * OpenSSL's EVP interface, and converts bytes to and from Base64 and hex by hand. Both hash
 * functions run on a per-thread Hasher, and both cipher directions share RunCipher, which checks
 * sizes before it touches OpenSSL. Hashes report failure as empty bytes, while key derivation,
 * ciphers and Base64 decoding return a Result with an error text.
 */
#include "platform/crypto.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace crypto {

namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct DigestFree {
  void operator()(EVP_MD* digest) const { EVP_MD_free(digest); }
};
struct CipherFree {
  void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};

// Fetched algorithms and a reused context per thread: fetching and allocating on
// every call costs about as much as hashing a short text.
class Hasher {
 public:
  // Either pointer may be null afterwards; Digest tests both on each call, so a failed fetch shows
  // up there.
  explicit Hasher(const char* name) : _digest(EVP_MD_fetch(nullptr, name, nullptr)), _context(EVP_MD_CTX_new()) {}

  Bytes Digest(ByteView data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int size = 0;
    // Init resets the reused context, so nothing of an earlier message, even one that stopped
    // halfway, carries over into this hash.
    if (!_digest || !_context || EVP_DigestInit_ex(_context.get(), _digest.get(), nullptr) != 1 ||
        EVP_DigestUpdate(_context.get(), data.data(), data.size()) != 1 ||
        EVP_DigestFinal_ex(_context.get(), out.data(), &size) != 1) {
      return {};  // only when the provider is missing the algorithm
    }
    // The buffer fits the largest digest; size is what Final wrote, 32 for SHA-256 or 16 for MD5.
    return Bytes(out.begin(), out.begin() + size);
  }

 private:
  std::unique_ptr<EVP_MD, DigestFree> _digest;
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> _context;
};

const EVP_CIPHER* Aes256Cbc() {
  // Fetched once for the whole process and shared by all threads; a null result is kept too, and
  // RunCipher then fails on each call.
  static const std::unique_ptr<EVP_CIPHER, CipherFree> cipher(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
  return cipher.get();
}

Result<Bytes> RunCipher(ByteView key, ByteView iv, ByteView input, bool encrypt) {
  if (key.size() != kAes256KeySize) return Result<Bytes>::Failure("the AES-256 key must be 32 bytes");
  if (iv.size() != kAesBlockSize) return Result<Bytes>::Failure("the initialisation vector must be 16 bytes");
  // Padding always adds at least one byte, so even an empty plain text encrypts to one full block
  // and empty cipher text cannot be valid.
  if (!encrypt && (input.empty() || input.size() % kAesBlockSize != 0))
    return Result<Bytes>::Failure("the cipher text is not a whole number of blocks");
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  const EVP_CIPHER* cipher = Aes256Cbc();
  if (!context || !cipher) return Result<Bytes>::Failure("AES-256-CBC is not available");
  if (EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
    return Result<Bytes>::Failure("AES-256-CBC could not start");
  // Padding can add up to one block: 5 bytes become 16, and 32 bytes become 48.
  Bytes out(input.size() + kAesBlockSize);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1)
    return Result<Bytes>::Failure("AES-256-CBC failed");
  // Final continues right after the bytes Update wrote. When encrypting it emits the padded last
  // block; when decrypting it checks the padding and strips it.
  if (EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1)
    return Result<Bytes>::Failure("the cipher text does not decrypt with this key (bad padding)");
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet. '=' gives -1 as well, so Base64Decode has to handle padding before it
// calls this.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

Bytes Sha256(ByteView data) {
  // A digest context holds the state of one running hash, so threads must not share it.
  thread_local Hasher hasher("SHA256");
  return hasher.Digest(data);
}

Bytes Md5(ByteView data) {
  thread_local Hasher hasher("MD5");
  return hasher.Digest(data);
}

// Hashes password followed by salt, then hashes the result again iterations - 1 times: 1 means a
// single hash, 3 means three in a row.
Result<Bytes> Pbkdf1Sha256(ByteView password, ByteView salt, int iterations, std::size_t length) {
  if (iterations < 1) return Result<Bytes>::Failure("PBKDF1 needs at least one iteration");
  if (length > kSha256Size) return Result<Bytes>::Failure("PBKDF1 with SHA-256 gives at most 32 bytes");
  Bytes block(password.begin(), password.end());
  block.insert(block.end(), salt.begin(), salt.end());
  Bytes hash = Sha256(block);
  for (int i = 1; i < iterations; ++i) hash = Sha256(hash);
  // One check after the loop is enough, because a missing algorithm makes the last hash empty too.
  if (hash.size() != kSha256Size) return Result<Bytes>::Failure("SHA-256 is not available");
  hash.resize(length);
  return hash;
}

Result<Bytes> Aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plain) { return RunCipher(key, iv, plain, true); }

Result<Bytes> Aes256CbcDecrypt(ByteView key, ByteView iv, ByteView cipher) { return RunCipher(key, iv, cipher, false); }

std::string Base64Encode(ByteView data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    std::uint32_t n = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(kAlphabet[(n >> 6) & 63]);
    out.push_back(kAlphabet[n & 63]);
  }
  std::size_t left = data.size() - i;
  if (left > 0) {
    // The missing low bytes count as zero. The single byte 0x4D gives n = 0x4D0000, sextets 19 and
    // 16, and so "TQ==".
    std::uint32_t n = std::uint32_t{data[i]} << 16;
    if (left == 2) n |= std::uint32_t{data[i + 1]} << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(left == 2 ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Result<Bytes> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return Result<Bytes>::Failure("Base64 text length is not a multiple of 4");
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool lastGroup = i + 4 == text.size();
    std::uint32_t n = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      char c = text[i + j];
      int value = 0;
      // '=' is accepted only in the last one or two places of the final group. Anywhere else it
      // reaches Base64Value and fails, so "A===" is refused: its second character is not counted
      // as padding.
      if (c == '=' && lastGroup && j >= 4 - padding) {
        value = 0;
      } else {
        value = Base64Value(c);
        if (value < 0) return Result<Bytes>::Failure("Base64 text holds a character outside its alphabet");
      }
      n = (n << 6) | static_cast<std::uint32_t>(value);
    }
    // Each padding character drops one byte from the last group: "TQ==" has padding 2 and yields
    // just 0x4D.
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (!lastGroup || padding < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (!lastGroup || padding < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

std::string ToHex(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Gives 32 lower-case hex digits, or an empty string if MD5 is unavailable.
std::string HashText(std::string_view text) { return ToHex(Md5(AsBytes(text))); }

}  // namespace crypto
