#pragma once
// Randomness, hashing and encodings the server needs, all on OpenSSL.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

std::string RandomBytes(std::size_t count);
// Letters and digits only, drawn without modulo bias.
std::string RandomAlphanumeric(std::size_t length);
std::string RandomDigits(std::size_t length);
// A bearer or refresh token: 32 random bytes as hex.
std::string NewToken();

std::string Hex(std::string_view bytes);
std::string Sha256Hex(std::string_view text);
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// "pbkdf2-sha256$<iterations>$<salt b64>$<hash b64>"; the iteration count travels with the hash
// so that changing the default keeps old passwords working.
std::string HashPassword(std::string_view password, int iterations);
bool VerifyPassword(std::string_view password, std::string_view stored);

bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace devserver
