/*
 * Fetches a small JSON record and compares its Android version with the running one as plain
 * integers. Start launches Check as a coroutine, which waits frame by frame for the request and
 * keeps the parsed record in the shared bundleVersion. A higher published number clears cached
 * content and brings up a popup. Unreadable records and numbers are only logged, so the finished
 * flag is still set after them.
 */
#include "app/startup/check_app_version.h"

#include <charconv>
#include <stdexcept>

#include "app/network/network_constant.h"
#include "app/shared/popup_manager.h"
#include "app/startup/addressable_util.h"
#include "platform/content.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/web.h"

namespace {

int64_t ParseInteger(const std::string& text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument("\"" + text + "\" is not an integer");
  return value;
}

engine::Task<void> ClearArContent() { co_await content::Addressables::ClearDependencyCacheAsync("AR"); }

}  // namespace

void CheckAppVersion::Start() { StartCoroutine(Check(), "CheckAppVersion"); }

engine::Task<void> CheckAppVersion::Check() {
  // Without its dots "1.4.2" becomes "142", a form that ParseInteger accepts and that can be
  // compared with the published digits.
  std::string version;
  for (char c : engine::Application::version())
    if (c != '.') version += c;

  engine::WebRequest request =
      engine::WebRequest::Get(TesmarGroup::Network::NetworkConstant::CONTENT_BASE_URL + BundleVersionPath);
  request.SetTimeout(10);
  request.SendWebRequest();
  while (!request.isDone()) co_await engine::NextFrame();

  const engine::DownloadHandler* handler = request.downloadHandler();
  json::Result<AppBundleVersion> parsed = json::Deserialize<AppBundleVersion>(handler ? handler->text() : "");
  if (parsed) {
    bundleVersion = std::move(*parsed);
  } else {
    engine::Debug::LogError("Bundle version file unreadable: " + parsed.Error());
  }

  try {
    // After a failed read this may still be the record of an earlier check; with none at all the
    // comparison is skipped. ParseInteger throws on anything but a whole integer, which the catch
    // below logs.
    if (bundleVersion && ParseInteger(version) < ParseInteger(bundleVersion->androidVersionBundle)) {
      ClearArContent().Forget("clear AR content");
      AddressableUtil::ClearAllCache();
      TesmarGroup::Popup::PopupEventArgs popup;
      popup.PopupName = "UpdateApp";
      // With all hide options left off, ShowPopup would otherwise set this popup to auto-hide.
      popup.NoHide = true;
      TesmarGroup::Popup::PopupManager::ShowPopup(popup);
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("Bundle version check failed: ") + e.what());
  }
  _finished = true;
}

namespace {

const engine::ComponentType& kCheckAppVersion = engine::RegisterComponent<CheckAppVersion>("CheckAppVersion");

}  // namespace
