#pragma once
// The capture module's test bench: a small headless screen, the real MP4 recorder with the
// headless microphone, the headless gallery and share sheet, haptics and Android permissions,
// and the capture components wired on one object as the content template wires them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/capture/record_button_behaviour.h"
#include "app/capture/screenshot_manager.h"
#include "app/capture/video_previewer.h"
#include "app/capture/video_recorder.h"
#include "app/capture/video_recorder_driver.h"
#include "platform/android.h"
#include "platform/engine/debug.h"
#include "platform/engine/game_object.h"
#include "runtime/capture/microphone.h"
#include "runtime/capture/mp4_player.h"
#include "runtime/capture/mp4_recorder.h"
#include "runtime/devices/headless_haptics.h"
#include "runtime/devices/headless_media_share.h"
#include "runtime/devices/headless_screen.h"
#include "runtime/devices/simulated_android.h"
#include "tests/support/world/test_world.h"

namespace capturetest {

namespace fs = std::filesystem;

// Files directly in `folder` whose names start with `prefix`.
inline std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().filename().string().rfind(prefix, 0) == 0)
      found.push_back(entry.path());
  return found;
}

class CaptureBench : public ::testing::Test {
 protected:
  explicit CaptureBench(double frameSeconds = 1.0 / 60) : tw(frameSeconds) {
    capture::ScreenCapture::Set(&screen);
    recorder.SetMicrophone(&microphone);
    capture::VideoRecorder::Set(&recorder);
    capture::MediaShare::Set(&share);
    capture::Haptics::Set(&haptics);
    capture::VideoPlayback::Set(&playback);
    android::AndroidServices::Set(&androidServices);
    androidServices.Grant(android::Permission::RecordAudio);
    logId = engine::Debug::AddListener([this](engine::LogLevel, const std::string& text) { log.push_back(text); });
  }
  ~CaptureBench() override { engine::Debug::RemoveListener(logId); }

  // The components of the capture controls on one object, started.
  void Build() {
    auto* go = engine::GameObject::Create("Capture");
    go->SetActive(false);  // the design-time values come before it wakes, as content sets them
    auto* preview = engine::GameObject::Create("Preview");
    preview->SetActive(false);
    previewImage = preview->AddComponent<engine::RawImage>();
    screenshots = go->AddComponent<ScreenshotManager>();
    screenshots->_screenshotImage = previewImage;
    screenshots->shareText = "look";
    driver = go->AddComponent<VideoRecorderDriver>();
    videos = go->AddComponent<VideoRecorder>();
    videos->recordingDriver = driver;
    videos->onRecordFinished.AddListener([this] { ++finished; });
    button = go->AddComponent<RecordButtonBehaviour>();
    button->videoRecorder = videos;
    button->screenshotManager = screenshots;
    go->SetActive(true);
    tw.Step();
  }

  bool Logged(const std::string& text) const {
    for (auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // Holds the button for `seconds` of frame time, then releases it and lets writing end.
  void Hold(double seconds) {
    button->HandleClickStart();
    tw.StepFor(seconds);
    button->HandleClickEnd();
    tw.Step(3);
  }

  testkit::TestWorld tw;
  runtime::HeadlessScreen screen{48, 64};
  runtime::HeadlessMicrophone microphone;
  runtime::Mp4Recorder recorder{tw.world()};
  runtime::HeadlessMediaShare share;
  runtime::HeadlessHaptics haptics;
  runtime::Mp4Playback playback{tw.world()};
  runtime::SimulatedAndroid androidServices{tw.world()};
  std::vector<std::string> log;
  int logId = -1;

  ScreenshotManager* screenshots = nullptr;
  VideoRecorderDriver* driver = nullptr;
  VideoRecorder* videos = nullptr;
  RecordButtonBehaviour* button = nullptr;
  engine::RawImage* previewImage = nullptr;
  int finished = 0;
};

}  // namespace capturetest
