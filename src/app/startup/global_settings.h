#pragma once
// The server's global settings, read from "/api/settings" with Basic authorisation.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "platform/engine/process_state.h"
#include "platform/engine/task.h"
#include "platform/json.h"

namespace TesmarGroup::Network {

class GlobalSettings {
 public:
  GlobalSettings() = delete;

  // Every member is null when absent; keys match without regard to letter case.
  struct RemoteData {
    std::optional<std::string> ServerTimeout;
    std::optional<std::string> AndroidVersion;
    std::optional<std::string> IosVersion;
    std::optional<std::string> DetectServer;
    std::optional<std::string> AssetBundlesURL;
    std::optional<std::string> appStore;
    std::optional<std::string> googlePlay;
    std::optional<std::string> appAvailable;
  };

  // The last record read (empty until the first success).
  static inline engine::Static<std::optional<RemoteData>> Data;

  // The status code of the request; 0 when the answer does not parse.
  static engine::Task<int64_t> UpdateData();
};

constexpr auto JsonMembers(json::For<GlobalSettings::RemoteData>) {
  using R = GlobalSettings::RemoteData;
  return std::tuple{
      json::Member("ServerTimeout", &R::ServerTimeout),     json::Member("AndroidVersion", &R::AndroidVersion),
      json::Member("IosVersion", &R::IosVersion),           json::Member("DetectServer", &R::DetectServer),
      json::Member("AssetBundlesURL", &R::AssetBundlesURL), json::Member("appStore", &R::appStore),
      json::Member("googlePlay", &R::googlePlay),           json::Member("appAvailable", &R::appAvailable)};
}

}  // namespace TesmarGroup::Network
