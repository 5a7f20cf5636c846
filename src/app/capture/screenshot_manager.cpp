/*
 * Reads the drawn frame, encodes it as JPEG, writes it to the data folder and shows it in a
 * preview. MakeScreenshot also saves to the gallery before the preview appears, while
 * SetScreenshotImage leaves that to SaveScreenshot, which reuses the bytes and name kept from the
 * capture. Both capturing coroutines delete the previous file, fire the preparing event and wait
 * for the end of the frame before reading pixels. Start has to run first, since it sets the
 * rectangle that Capture reads.
 */
#include "app/capture/screenshot_manager.h"

#include <filesystem>

#include "TesmarGroup.Cache/replace_file.h"
#include "app/capture/capture_names.h"
#include "app/capture/share_mission.h"
#include "platform/capture.h"
#include "platform/engine/application.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "platform/engine/rect_transform.h"

const std::string& ScreenshotManager::AlbumName() { return capture_files::AlbumName(); }

void ScreenshotManager::Start() {
  auto& screen = capture::ScreenCapture::Get();
  // Measured once, so later captures keep reading an area of this size.
  _rect = {0, 0, screen.screenWidth(), screen.screenHeight()};
}

void ScreenshotManager::MakeScreenshot() { StartCoroutine(MakeScreenshotAsync(), "MakeScreenshot"); }
void ScreenshotManager::SetScreenshotImage() { StartCoroutine(SetScreenshotImageAsync(), "SetScreenshotImage"); }
void ScreenshotManager::SaveScreenshot() { StartCoroutine(SaveScreenshotAsync(), "SaveScreenshot"); }

void ScreenshotManager::RemovePreviousFile() {
  capture_files::RemoveFile(_sharedPath);
  // With the path empty, Share reports that there is nothing to share until another write
  // succeeds.
  _sharedPath.clear();
}

// Returns true only with a non-empty JPEG in _jpgBytes. When the screen gives no pixels, the
// earlier texture and bytes stay; when the encoding fails, both have already been replaced.
bool ScreenshotManager::Capture() {
  auto& screen = capture::ScreenCapture::Get();
  capture::RgbImage pixels = screen.ReadScreenPixels(_rect.x, _rect.y, _rect.width, _rect.height);
  if (pixels.width <= 0 || pixels.height <= 0) {
    engine::Debug::LogError("The screenshot could not be taken: the screen gave no pixels");
    return false;
  }
  auto texture = std::make_shared<engine::Texture2D>(pixels.width, pixels.height, "Screenshot");
  std::vector<engine::Color32> colours(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
  // The source has three bytes per pixel, so pixel 2 is read from bytes 6, 7 and 8; alpha is fixed
  // at 255.
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = {pixels.pixels[i * 3], pixels.pixels[i * 3 + 1], pixels.pixels[i * 3 + 2], 255};
  texture->SetPixels32(std::move(colours));
  texture->Apply();
  _jpg = std::move(texture);
  _jpgBytes = screen.EncodeToJPG(pixels, 100);
  if (_jpgBytes.empty()) engine::Debug::LogError("The screenshot could not be encoded as JPEG");
  return !_jpgBytes.empty();
}

bool ScreenshotManager::WriteFile(const std::string& fileName) {
  const auto path =
      std::filesystem::absolute(std::filesystem::path(engine::Application::persistentDataPath()) / fileName);
  try {
    TesmarGroup::Cache::ReplaceFile(path.string(), _jpgBytes);
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("The screenshot could not be written: ") + e.what());
    return false;
  }
  // Set only after the write has succeeded, so a failed write leaves no path to share.
  _sharedPath = path.string();
  capture::MediaShare::Get().CaptureWritten("screenshot", _sharedPath);
  return true;
}

void ScreenshotManager::Show() {
  if (auto* image = _screenshotImage.Get()) {
    image->texture = _jpg;
    image->gameObject()->SetActive(true);
  }
  // Fires even when no preview image is assigned.
  _onScreenshotDone.Invoke();
}

engine::Task<void> ScreenshotManager::MakeScreenshotAsync() {
  RemovePreviousFile();
  _onScreenshotPreparing.Invoke();
  // Changes made by listeners of the preparing event can be drawn before the pixels are read.
  co_await engine::EndOfFrame();
  if (!Capture()) co_return;
  _fileName = capture_files::NextName("Screenshot_", ".jpg");
  // A failed capture or write ends the run before Show, so here _onScreenshotDone follows only a
  // picture that is on disk.
  if (!WriteFile(_fileName)) co_return;
  auto saved = capture::MediaShare::Get().SaveImageToGallery(_jpgBytes, AlbumName(), _fileName);
  // A gallery failure does not end the run: the file in the data folder is already written and can
  // still be shared.
  if (!saved.ok()) engine::Debug::LogError("The screenshot could not be saved to the gallery: " + saved.error);
  co_await engine::EndOfFrame();
  Show();
}

engine::Task<void> ScreenshotManager::SetScreenshotImageAsync() {
  RemovePreviousFile();
  _onScreenshotPreparing.Invoke();
  co_await engine::EndOfFrame();
  if (!Capture()) co_return;
  // Shown before the file is written, so the preview does not depend on WriteFile succeeding.
  Show();
  _fileName = capture_files::NextName("Screenshot_", ".jpg");
  WriteFile(_fileName);
  co_await engine::EndOfFrame();
}

engine::Task<void> ScreenshotManager::SaveScreenshotAsync() {
  // Catches a save before the first capture, and one after a failed encoding, which leaves the
  // bytes empty.
  if (_jpgBytes.empty() || _fileName.empty()) {
    engine::Debug::LogWarning("No screenshot to save");
    co_return;
  }
  auto saved = capture::MediaShare::Get().SaveImageToGallery(_jpgBytes, AlbumName(), _fileName);
  if (!saved.ok()) engine::Debug::LogError("The screenshot could not be saved to the gallery: " + saved.error);
  co_await engine::EndOfFrame();
}

void ScreenshotManager::Share() { ShareCapture(_sharedPath, shareText); }

namespace {
const engine::ComponentType& kScreenshotManager =
    engine::RegisterComponent<ScreenshotManager>("ScreenshotManager")
        .Field("_screenshotImage", &ScreenshotManager::_screenshotImage)
        .Field("_onScreenshotPreparing", &ScreenshotManager::_onScreenshotPreparing)
        .Field("_onScreenshotDone", &ScreenshotManager::_onScreenshotDone)
        .Field("shareText", &ScreenshotManager::shareText)
        .Operation("MakeScreenshot", &ScreenshotManager::MakeScreenshot)
        .Operation("SetScreenshotImage", &ScreenshotManager::SetScreenshotImage)
        .Operation("SaveScreenshot", &ScreenshotManager::SaveScreenshot)
        .Operation("Share", &ScreenshotManager::Share)
        .Operation("RemovePreviousFile", &ScreenshotManager::RemovePreviousFile);
}  // namespace
