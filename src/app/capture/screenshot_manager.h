#pragma once
// Screenshots of the AR view: the drawn frame read back at the end of a frame, kept as a JPEG
// file in the data folder (only the latest one), saved to the gallery's album and shown in a
// preview; sharing hands the file to the share sheet and counts for the "ShareAR" mission.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/ui_controls.h"

class ScreenshotManager : public engine::Component {
 public:
  engine::Handle<engine::RawImage> _screenshotImage;
  engine::UnityEvent<> _onScreenshotPreparing;
  engine::UnityEvent<> _onScreenshotDone;
  std::string shareText;  // the message beside the shared picture

  static const std::string& AlbumName();

  void Start() override;
  void OnApplicationQuit() override { RemovePreviousFile(); }

  // Capture, save to the gallery, then show.
  void MakeScreenshot();
  // Capture and show at once; the gallery gets it only from SaveScreenshot.
  void SetScreenshotImage();
  void SaveScreenshot();
  void Share();
  void RemovePreviousFile();

  const std::string& sharedPath() const { return _sharedPath; }
  const std::string& fileName() const { return _fileName; }
  const engine::TexturePtr& jpg() const { return _jpg; }

 private:
  engine::Task<void> MakeScreenshotAsync();
  engine::Task<void> SetScreenshotImageAsync();
  engine::Task<void> SaveScreenshotAsync();
  bool Capture();
  bool WriteFile(const std::string& fileName);
  void Show();

  struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
  } _rect;
  engine::TexturePtr _jpg;
  std::vector<uint8_t> _jpgBytes;
  std::string _fileName;
  std::string _sharedPath;
};
