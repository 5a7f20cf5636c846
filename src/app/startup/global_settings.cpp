/*
 * Requests the settings, parses the answer and replaces the shared Data only after a successful
 * parse, so a failed attempt leaves the earlier record in place.
 */
#include "app/startup/global_settings.h"

#include "app/network/network_constant.h"
#include "app/network/universal_request.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::Network {

engine::Task<int64_t> GlobalSettings::UpdateData() {
  auto [text, code] = co_await UniversalRequest::GetWebRequestBasicAuth(NetworkConstant::GLOBAL_SETTINGS_URL);
  if (code != 200 || text.empty()) {
    engine::Debug::Log("Get Global Setting failed");
    co_return code;
  }
  json::Result<RemoteData> parsed = json::Deserialize<RemoteData>(text);
  if (!parsed) {
    engine::Debug::LogError("Global settings do not parse: " + parsed.Error());
    // The request itself returned 200 here; 0 makes the caller's retry loop ask again.
    co_return 0;
  }
  Data = std::move(*parsed);
  engine::Debug::Log("Get Global Setting success");
  co_return 200;
}

}  // namespace TesmarGroup::Network
