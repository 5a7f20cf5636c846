#pragma once
// Cryptography: AES-256-CBC with PKCS #7, SHA-256, PBKDF1 over SHA-256, Base64, and
// a stable 128-bit hash of a text for naming files. Failures are values, never crashes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string ToText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

template <class T>
class Result {
 public:
  Result(T value) : _state(std::in_place_index<0>, std::move(value)) {}
  static Result Failure(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }

  bool Ok() const { return _state.index() == 0; }
  explicit operator bool() const { return Ok(); }
  T& Value() & { return std::get<0>(_state); }
  const T& Value() const& { return std::get<0>(_state); }
  T&& Value() && { return std::get<0>(std::move(_state)); }
  const T& operator*() const& { return Value(); }
  const T* operator->() const { return &Value(); }
  // Empty when Ok().
  const std::string& Error() const {
    static const std::string none;
    return Ok() ? none : std::get<1>(_state);
  }

 private:
  template <std::size_t I, class U>
  Result(std::in_place_index_t<I> index, U&& value) : _state(index, std::forward<U>(value)) {}
  std::variant<T, std::string> _state;
};

inline constexpr std::size_t kAes256KeySize = 32;
inline constexpr std::size_t kAesBlockSize = 16;
inline constexpr std::size_t kSha256Size = 32;

Bytes Sha256(ByteView data);
Bytes Md5(ByteView data);

// PBKDF1 (RFC 8018, 5.1) with SHA-256: T1 = SHA-256(password || salt), Tn = SHA-256(Tn-1),
// key = first `length` bytes of T`iterations`. Lengths above one hash are refused.
Result<Bytes> Pbkdf1Sha256(ByteView password, ByteView salt, int iterations, std::size_t length = kSha256Size);

// AES-256-CBC with PKCS #7 padding; the key is 32 bytes and the IV 16.
Result<Bytes> Aes256CbcEncrypt(ByteView key, ByteView iv, ByteView plain);
// Fails on a wrong key size, a cipher text that is not whole blocks, or bad padding
// (which is what a wrong key or damaged cipher text almost always gives).
Result<Bytes> Aes256CbcDecrypt(ByteView key, ByteView iv, ByteView cipher);

// Standard Base64 (RFC 4648, section 4) with padding.
std::string Base64Encode(ByteView data);
// Refuses characters outside the alphabet, whitespace, and missing or misplaced padding.
Result<Bytes> Base64Decode(std::string_view text);

std::string ToHex(ByteView bytes);  // lowercase

// The stable 128-bit hash of a text as 32 lowercase hexadecimal digits (MD5 of its bytes).
std::string HashText(std::string_view text);

}  // namespace crypto
