#include "app/startup/application_init.h"

#include <cstdio>

#include "TesmarGroup.Utility.ProgressBars/progress_bar.h"
#include "app/network/internet_connection.h"
#include "app/shared/popup_manager.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

using TesmarGroup::Utiles::InternetConnection;

void ApplicationInit::Start() {
  dowlodedResources.clear();
  Initialize();
}

void ApplicationInit::Initialize() { StartCoroutine(InitializeAsync(), "ApplicationInit.Initialize"); }

void ApplicationInit::ClearAllCache() { content::Caching::ClearCache(); }

double ApplicationInit::ProgressRound(std::vector<content::AsyncOperationHandle>& handles, int64_t& alreadyDownloaded) {
  double shown = 0;
  // Every download that finished leaves the list in this round: taking one a round would hold
  // the start-up one more round for each key.
  for (auto it = handles.begin(); it != handles.end();) {
    const uint64_t bytes = it->GetDownloadStatus().downloadedBytes;
    if (it->IsDone()) {
      alreadyDownloaded += static_cast<int64_t>(bytes / 1048576);
      it = handles.erase(it);
      continue;
    }
    shown += static_cast<double>(bytes) / 1024.0 / 1024.0;
    ++it;
  }
  // The finished ones count in whole megabytes, once, beside the running ones.
  if (!handles.empty()) shown += static_cast<double>(alreadyDownloaded);
  return shown;
}

std::string ApplicationInit::ProgressText(double shown, double total) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.2fмб из %.2fмб", shown, total);
  return buffer;
}

void ApplicationInit::SetProgress(float value) {
  if (imgProgress) imgProgress->fillAmount = value;
  if (sliderProgress) sliderProgress->set_value(value);
  if (progressBar) progressBar->SetProcent(value);
}

void ApplicationInit::ShowRetryPopup(const std::string& title, const std::string& message) {
  TesmarGroup::Popup::PopupEventArgs popup;
  popup.PopupName = "TextOkeyPopup";
  popup.Title = title;
  popup.Message = message;
  popup.NoHide = true;
  engine::Handle<ApplicationInit> self(this);
  popup.OnHide = [self](engine::GameObject*) {
    if (self) self->Initialize();
  };
  TesmarGroup::Popup::PopupManager::ShowPopup(popup);
}

engine::Task<void> ApplicationInit::InitializeAsync() {
  if (!InternetConnection::IsNetworkAvailable()) {
    ShowRetryPopup("Устройство не подключено к интернету", "Обновить соединение");
    co_return;
  }
  if (imgProgress) imgProgress->fillAmount = 0.1f;
  if (progressBar) progressBar->SetProcent(0.1f);
  bool started = true;
  try {
    // Not tracked: its handle is let go at once, the download goes on.
    content::Addressables::DownloadDependenciesAsync("AR").Release();
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
    started = false;
  }
  if (!started) {
    ShowRetryPopup("Не удалось загрузить ресурсы", "Попробовать ещё раз");
    co_return;
  }
  if (!co_await DownloadContent()) co_return;
  SetProgress(1);
  if (!autorunScene) co_return;
  content::AsyncOperationHandle scene =
      content::Addressables::LoadSceneAsync(autoRunScene, engine::LoadSceneMode::Single, true, 100);
  co_await scene;
  // On success this scene is gone by now; a scene that cannot open would leave the user here.
  if (scene.Status() == content::AsyncOperationStatus::Failed) {
    engine::Debug::LogError("The first scene did not open: " + scene.Error());
    ShowRetryPopup("Не удалось загрузить ресурсы", "Попробовать ещё раз");
  }
}

engine::Task<bool> ApplicationInit::DownloadContent() {
  bool failed = false;
  try {
    // A catalogue that cannot be read fails here, before any download is counted.
    co_await content::Addressables::InitializeAsync();
    for (const std::string& key : keys) {
      StartCoroutine(QuerySize(key), "size of " + key);
      dowlodedResources.push_back(content::Addressables::DownloadDependenciesAsync(key));
    }
    int64_t alreadyDownloaded = 0;
    while (!dowlodedResources.empty()) {
      // A download that failed is a failure of the start-up, not a finished download: the
      // first scene would not open without it.
      for (const content::AsyncOperationHandle& handle : dowlodedResources)
        if (handle.IsDone() && handle.Status() == content::AsyncOperationStatus::Failed)
          throw content::ContentException(handle.Error());
      const double shown = ProgressRound(dowlodedResources, alreadyDownloaded);
      if (needDownload == 0) {
        if (txtProgressor) txtProgressor->text = "";
        SetProgress(1);
      } else {
        if (txtProgressor) txtProgressor->text = ProgressText(shown, needDownload);
        SetProgress(static_cast<float>(shown / needDownload));
      }
      co_await engine::Delay(RoundMilliseconds);
    }
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
    failed = true;
  }
  if (failed) {
    // The retry starts its own downloads; these have ended or will end without a reader.
    dowlodedResources.clear();
    ShowRetryPopup("Не удалось загрузить ресурсы", "Попробовать ещё раз");
    co_return false;
  }
  co_return true;
}

engine::Task<void> ApplicationInit::QuerySize(std::string key) {
  try {
    const int64_t bytes = co_await content::Addressables::GetDownloadSizeAsync(key);
    needDownload += static_cast<float>(bytes / 1048576);
    engine::Debug::Log("need download " + std::to_string(bytes));
  } catch (const std::exception& e) { engine::Debug::LogError("Size of " + key + " unknown: " + e.what()); }
}

namespace {

const engine::ComponentType& kApplicationInit = engine::RegisterComponent<ApplicationInit>("ApplicationInit")
                                                    .Field("imgProgress", &ApplicationInit::imgProgress)
                                                    .Field("txtProgressor", &ApplicationInit::txtProgressor)
                                                    .Field("sliderProgress", &ApplicationInit::sliderProgress)
                                                    .Field("progressBar", &ApplicationInit::progressBar)
                                                    .Field("autorunScene", &ApplicationInit::autorunScene)
                                                    .Field("autoRunScene", &ApplicationInit::autoRunScene)
                                                    .Field("keys", &ApplicationInit::keys)
                                                    .Operation("Initialize", &ApplicationInit::Initialize)
                                                    .Operation("ClearAllCache", &ApplicationInit::ClearAllCache);

}  // namespace
