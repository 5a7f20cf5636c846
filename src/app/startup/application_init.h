#pragma once
// The loading scene's start-up: checks the connection, downloads the addressable content with
// a progress display in megabytes, then opens the first scene. Failures show a popup whose
// hiding starts the sequence again.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/content.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class ProgressBar;

class ApplicationInit : public engine::Component {
 public:
  engine::Handle<engine::Image> imgProgress;
  engine::Handle<engine::Text> txtProgressor;
  engine::Handle<engine::Slider> sliderProgress;  // may be absent
  engine::Handle<ProgressBar> progressBar;        // a progress display of the UI kit, may be absent
  bool autorunScene = true;
  std::string autoRunScene;
  std::vector<std::string> keys;
  std::vector<content::AsyncOperationHandle> dowlodedResources;
  float needDownload = 0;  // whole megabytes of the pending downloads

  static constexpr int RoundMilliseconds = 100;

  void Start() override;
  void Initialize();
  void ClearAllCache();

  // One round of the progress loop over the running downloads: the megabytes to show. Every
  // finished download leaves the list, its whole megabytes added to alreadyDownloaded.
  static double ProgressRound(std::vector<content::AsyncOperationHandle>& handles, int64_t& alreadyDownloaded);
  // "{0:0.00}мб из {1:0.00}мб"
  static std::string ProgressText(double shown, double total);

 private:
  engine::Task<void> InitializeAsync();
  engine::Task<bool> DownloadContent();
  engine::Task<void> QuerySize(std::string key);
  void ShowRetryPopup(const std::string& title, const std::string& message);
  void SetProgress(float value);
};
