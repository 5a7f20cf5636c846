/*
 * Checks that the capture is a regular file, offers it to the share sheet and completes the
 * mission only after ShareFile reports success.
 */
#include "app/capture/share_mission.h"

#include <filesystem>

#include "app/missions/mission_controller.h"
#include "platform/capture.h"
#include "platform/engine/debug.h"

bool ShareCapture(const std::string& path, const std::string& text) {
  std::error_code ec;
  // With `ec`, a file system error counts as no file instead of throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    engine::Debug::LogWarning("Nothing to share: no capture file");
    return false;
  }
  if (!capture::MediaShare::Get().ShareFile(path, text)) {
    engine::Debug::LogWarning("The capture could not be shared: " + path);
    return false;
  }
  engine::Debug::Log("Shared " + path);
  MissionController::CompleteMission("ShareAR");
  return true;
}
