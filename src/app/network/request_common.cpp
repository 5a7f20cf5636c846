/*
 * Builds the Authorization header values and reduces header names and values to printable ASCII.
 * The bearer value comes from the token passed in, the basic one from the shared client
 * credentials.
 */
#include <stdexcept>

#include "app/network/account_access.h"
#include "app/network/i_requests.h"
#include "app/network/network_constant.h"
#include "platform/crypto.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::Network {

std::string BearerAuthorization(const std::string& accessToken) {
  // Tokens never reach a log line, whatever carries them.
  engine::Debug::AddSecret(accessToken);
  return "Bearer " + accessToken;
}

std::string BasicAuthorization() {
  // Basic authentication joins id and secret with a colon, so "a" and "b" give "a:b" and then
  // "YTpi". The id itself must not contain a colon.
  const std::string credentials = NetworkConstant::CLIENT_ID + ":" + NetworkConstant::CLIENT_SECRET;
  return "Basic " + crypto::Base64Encode(crypto::AsBytes(credentials));
}

// Null means no account, a status other than Authorize, or no usable token. The string belongs to
// the token, so copy it before the token can be replaced.
const std::string* SignedInAccessToken() {
  IAccountAccess* account = AccountLocator::Get();
  if (!account || account->GetAccountStatus() != AccountStatus::Authorize) return nullptr;
  const BearerToken* token = account->GetBearerToken();
  if (!token || token->Access_token().empty()) return nullptr;
  return &token->Access_token();
}

namespace {
std::string KeepAscii(const std::string& text, bool dropQuestionMarks) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, because a signed char would make bytes from 0x80 up negative and they would pass the
  // first test.
  for (unsigned char c : text) {
    if (c >= 0x80) continue;
    if (c < 0x20 || c == 0x7f) continue;  // no control characters (CR LF) in a header
    if (dropQuestionMarks && c == '?') continue;
    out += static_cast<char>(c);
  }
  return out;
}
}  // namespace

std::string CleanHeaderName(const std::string& name) { return KeepAscii(name, false); }
std::string CleanHeaderValue(const std::string& value) { return KeepAscii(value, true); }

}  // namespace TesmarGroup::Network
