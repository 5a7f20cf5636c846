#pragma once
// Reads the bundle-version file when it starts; when the published bundle version is above
// the running one, clears the downloaded content and shows "UpdateApp" that cannot be closed.
#include <optional>
#include <string>
#include <tuple>

#include "platform/engine/component.h"
#include "platform/engine/process_state.h"
#include "platform/engine/task.h"
#include "platform/json.h"

class CheckAppVersion : public engine::Component {
 public:
  struct AppBundleVersion {
    std::string iOSVersionBundle;
    std::string androidVersionBundle;  // decimal digits
  };

  static constexpr const char* BundleVersionPath = "/bundles-tesmar/OstrelKTL/BundleVersion.json";
  // The last record read; an unreadable file keeps the earlier one.
  static inline engine::Static<std::optional<AppBundleVersion>> bundleVersion;

  void Start() override;
  bool finished() const { return _finished; }

 private:
  engine::Task<void> Check();
  bool _finished = false;
};

constexpr auto JsonMembers(json::For<CheckAppVersion::AppBundleVersion>) {
  using R = CheckAppVersion::AppBundleVersion;
  return std::tuple{json::Member("iOSVersionBundle", &R::iOSVersionBundle),
                    json::Member("androidVersionBundle", &R::androidVersionBundle)};
}
