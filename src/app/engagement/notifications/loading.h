#pragma once
// How a notification's popup is loaded and shown. `queued` is called once the popup is in the
// popup queue (for the debug line, once it is written); a popup that cannot be made logs why
// and never calls it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/task.h"
#include "platform/json.h"

namespace ui {
class UIPopup;
}

namespace TesmarGroup::Notifications {

class Loading {
 public:
  virtual ~Loading() = default;
  virtual void Load(std::function<void()> queued = {}) = 0;
};

class LoadingDebugLog : public Loading {
 public:
  std::string PopupName;
  void Load(std::function<void()> queued = {}) override;
};

// Queues the popup of the popup database with that name.
class LoadingDoozyPopup : public Loading {
 public:
  std::string PopupName;
  void Load(std::function<void()> queued = {}) override;
};

// Fills the named popup's labels with the messages, gives its first button the link and the UI
// game event, and queues it. Only http and https links are taken.
class LoadingCustomPopup : public Loading {
 public:
  std::string PopupName;
  std::string PopupTitle;  // carried, not used
  std::vector<std::string> PopupMessages;
  std::string PopupUrl;
  std::string PopupEvent;
  void Load(std::function<void()> queued = {}) override;

  static bool IsWebAddress(const std::string& url);
};

// A popup template downloaded from an asset bundle; the bundle stays loaded.
class LoadingAssetBundleDozzyPopup : public Loading {
 public:
  std::string Url;
  uint32_t Crc = 0;  // carried, not used
  std::string PopupAssetName;
  void Load(std::function<void()> queued = {}) override;

 private:
  static engine::Task<void> LoadAsync(std::string url, std::string assetName, std::function<void()> queued);
};

constexpr auto JsonMembers(json::For<LoadingDebugLog>) {
  return std::tuple{json::Member("PopupName", &LoadingDebugLog::PopupName)};
}
constexpr auto JsonMembers(json::For<LoadingDoozyPopup>) {
  return std::tuple{json::Member("PopupName", &LoadingDoozyPopup::PopupName)};
}
constexpr auto JsonMembers(json::For<LoadingCustomPopup>) {
  return std::tuple{json::Member("PopupName", &LoadingCustomPopup::PopupName),
                    json::Member("PopupTitle", &LoadingCustomPopup::PopupTitle),
                    json::Member("PopupMessages", &LoadingCustomPopup::PopupMessages),
                    json::Member("PopupUrl", &LoadingCustomPopup::PopupUrl),
                    json::Member("PopupEvent", &LoadingCustomPopup::PopupEvent)};
}
constexpr auto JsonMembers(json::For<LoadingAssetBundleDozzyPopup>) {
  return std::tuple{json::Member("Url", &LoadingAssetBundleDozzyPopup::Url),
                    json::Member("Crc", &LoadingAssetBundleDozzyPopup::Crc),
                    json::Member("PopupAssetName", &LoadingAssetBundleDozzyPopup::PopupAssetName)};
}

}  // namespace TesmarGroup::Notifications
