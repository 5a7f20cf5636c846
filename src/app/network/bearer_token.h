#pragma once
// The OAuth token record the server issues at sign-in (RFC 6749, 5.1). The keys of the
// token answer (access_token, ...) match the members without regard to letter case.
#include <optional>
#include <string>
#include <tuple>

#include "platform/engine/task.h"
#include "platform/json.h"

namespace TesmarGroup::Network {

class BearerToken {
 public:
  static constexpr const char* Key = "BearTokenInformation";

  BearerToken() = default;
  BearerToken(std::string accessToken, std::string tokenType, int expiresIn, std::string refreshToken)
      : _access_token(std::move(accessToken)),
        _token_type(std::move(tokenType)),
        _expires_in(expiresIn),
        _refresh_token(std::move(refreshToken)) {}

  const std::string& Access_token() const { return _access_token; }
  const std::string& Token_type() const { return _token_type; }
  int Expires_in() const { return _expires_in; }
  const std::string& Refresh_token() const { return _refresh_token; }

  // The stored record, decrypted with the user name as salt; empty when the key is absent
  // (the name is not used then). Throws std::runtime_error when the stored text cannot be
  // decrypted or parsed.
  static std::optional<BearerToken> GetBearerTokenFromCache(const std::string& username);
  void SaveInformation(const std::string& username) const;
  static void DeleteInformation();

  // The refresh grant, at most three attempts. A refusal (401, or 400 "invalid_grant") signs the
  // account out; three other failures show the retry popup. The caller stores the new record.
  static engine::Task<std::optional<BearerToken>> RefreshToken(std::string refreshToken);

 private:
  friend constexpr auto JsonMembers(json::For<BearerToken>);
  std::string _access_token;
  std::string _token_type;
  int _expires_in = 0;
  std::string _refresh_token;
};

constexpr auto JsonMembers(json::For<BearerToken>) {
  return std::tuple{json::Member("Access_token", &BearerToken::_access_token),
                    json::Member("Token_type", &BearerToken::_token_type),
                    json::Member("Expires_in", &BearerToken::_expires_in),
                    json::Member("Refresh_token", &BearerToken::_refresh_token)};
}

}  // namespace TesmarGroup::Network
