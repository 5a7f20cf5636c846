/*
 * Copies the server address, content address and client credentials from the build settings into
 * the process-wide constants.
 */
#include "app/network/network_constant.h"

#include "platform/engine/debug.h"

namespace TesmarGroup::Network {

void NetworkConstant::Init(const platform::BuildSettings& config) {
  DOMEN = config.api_host;
  std::string& base = CONTENT_BASE_URL = config.content_base_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  CLIENT_ID = config.client_id;
  SetClientSecret(config.client_secret);
  RESPONSE_TIME = 10000;
}

void NetworkConstant::SetClientSecret(std::string secret) {
  // Registration needs the text, so it comes before the move empties it.
  if (!secret.empty()) engine::Debug::AddSecret(secret);
  CLIENT_SECRET = std::move(secret);
}

}  // namespace TesmarGroup::Network
