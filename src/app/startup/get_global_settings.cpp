/*
 * Loads the server's settings and offers an update when they name a newer version. GetData starts
 * the task and also serves as the listener for a restored connection, so an offline run subscribes
 * it, ends, and leaves the whole sequence to be run again by that event. An online run repeats the
 * request until it gets 200, then compares versions.
 */
#include "app/startup/get_global_settings.h"

#include "app/network/internet_connection.h"
#include "app/shared/popup_manager.h"
#include "app/startup/app_version.h"
#include "app/startup/global_settings.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

using TesmarGroup::Network::GlobalSettings;
using TesmarGroup::Utiles::InternetConnection;

void GetGlobalSettings::GetData() { GetDataAsync().Forget("GetGlobalSettings.GetData"); }

engine::Task<void> GetGlobalSettings::GetDataAsync() {
  if (!InternetConnection::IsNetworkAvailable()) {
    InternetConnection::OnConnectToInternet += &GetGlobalSettings::GetData;
    // The listener needs its own id to remove itself, but the id exists only after
    // AddQuittingListener returns. The shared int lets the lambda read the value assigned
    // afterwards.
    auto quit = std::make_shared<int>(-1);
    *quit = engine::Application::AddQuittingListener([quit] {
      InternetConnection::OnConnectToInternet -= &GetGlobalSettings::GetData;
      engine::Application::RemoveQuittingListener(*quit);
    });
    co_return;
  }
  // Drops the subscription of an earlier offline run, so later reconnections do not start the
  // sequence again.
  InternetConnection::OnConnectToInternet -= &GetGlobalSettings::GetData;
  int64_t code = co_await GlobalSettings::UpdateData();
  while (code != 200) {
    co_await engine::Delay(RetryMilliseconds);
    code = co_await GlobalSettings::UpdateData();
    engine::Debug::Log("Failed get gloabal settings");
  }
  engine::Debug::Log("Suc get gloabal settings");
  bool newer = false;
  try {
    newer = AppVersion::IsNewVersion(GlobalSettings::Data->AndroidVersion.value_or(""));
  } catch (const std::exception& e) {
    // A local version that does not parse ends the check here, without a popup.
    engine::Debug::LogError(std::string("Version check failed: ") + e.what());
    co_return;
  }
  if (newer) {
    engine::Debug::Log("Show");
    TesmarGroup::Popup::PopupEventArgs popup;
    popup.PopupName = "UpdateApp";
    // Either of these two flags also keeps ShowPopup from turning on auto-hide.
    popup.HideOnBackButton = true;
    popup.HideOnClickOverlay = true;
    TesmarGroup::Popup::PopupManager::ShowPopup(popup);
  }
}

namespace {

const engine::ComponentType& kGetGlobalSettings = engine::RegisterComponent<GetGlobalSettings>("GetGlobalSettings");

}  // namespace
