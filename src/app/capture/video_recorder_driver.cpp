/*
 * Runs one recording at a time, its phase held in _starting, _recording and _stopping.
 * StartRecording launches StartAsync, which waits for the microphone if it is wanted and then
 * hands the settings to the platform's recorder. StopRecording ends the recording, and the
 * platform's callback later raises Finished with the path. A stop that arrives during the start is
 * remembered in _stopAsked and carried out once the recorder runs.
 */
#include "app/capture/video_recorder_driver.h"

#include "platform/android.h"
#include "platform/capture.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"
#include "platform/engine/time.h"

void VideoRecorderDriver::Awake() {
  auto& screen = capture::ScreenCapture::Get();
  // The size is read once here, so a later change of the screen's size does not reach the video
  // settings.
  _width = screen.screenWidth();
  _height = screen.screenHeight();
  auto& android = android::AndroidServices::Get();
  // The answer is not awaited here; StartAsync tests the permission again at each recording.
  if (recordMicrophone && !android.HasUserAuthorizedPermission(android::Permission::RecordAudio))
    android.RequestUserPermission(android::Permission::RecordAudio, {});
}

void VideoRecorderDriver::OnDisable() {
  // The start routine stops with the component: a later start must not find it still starting.
  if (!_starting) return;
  _starting = false;
  _stopAsked = false;
  EndMicrophone();
}

void VideoRecorderDriver::OnDestroy() {
  // The empty callback means that a recording cut off by destruction raises no Finished.
  if (_recording) capture::VideoRecorder::Get().StopRecording({});
  EndMicrophone();
}

void VideoRecorderDriver::EndMicrophone() {
  // The flag lets several paths call this freely: the platform is told to end the microphone once
  // for each successful start.
  if (!_microphoneOn) return;
  capture::VideoRecorder::Get().EndMicrophone();
  _microphoneOn = false;
}

void VideoRecorderDriver::StartRecording() {
  if (busy()) {
    engine::Debug::LogWarning("A recording is already running");
    return;
  }
  // Set before the routine is launched, since the routine clears it itself. Set afterwards, it
  // could stay true after a start that never had to wait, and busy() would refuse the next
  // recording.
  _starting = true;
  _stopAsked = false;
  StartCoroutine(StartAsync(), "StartRecording");
}

engine::Task<void> VideoRecorderDriver::StartAsync() {
  auto& recorder = capture::VideoRecorder::Get();
  _withSound = false;
  if (recordMicrophone) {
    // A refused microphone never gives samples: the video goes without sound instead of waiting.
    if (!android::AndroidServices::Get().HasUserAuthorizedPermission(android::Permission::RecordAudio)) {
      engine::Debug::Log("Recording without sound: the microphone is not allowed");
    } else if (!recorder.StartMicrophone(10, recorder.outputSampleRate())) {
      engine::Debug::Log("Recording without sound: the microphone could not start");
    } else {
      _microphoneOn = true;
      // With the default wait of 1 second, a start at 20.0 gives up at 21.0.
      const double until = engine::Time::realtimeSinceStartup() + microphoneWaitSeconds;
      // Built before it is awaited (g++ 12 would destroy the temporary twice).
      auto firstSamples = engine::WaitUntil([&recorder, until] {
        return recorder.MicrophonePosition() > 0 || engine::Time::realtimeSinceStartup() >= until;
      });
      co_await firstSamples;
      // The wait ends either by samples or by the deadline, so the position is read again to tell
      // which it was.
      _withSound = recorder.MicrophonePosition() > 0;
      if (!_withSound) {
        engine::Debug::Log("Recording without sound: the microphone gave nothing");
        EndMicrophone();
      }
    }
  }
  capture::VideoSettings settings;
  settings.width = _width;
  settings.height = _height;
  settings.frameRate = kFrameRate;
  settings.sampleRate = _withSound ? recorder.outputSampleRate() : 0;
  settings.channelCount = _withSound ? recorder.outputChannelCount() : 0;
  // Must be cleared before the StopRecording call below, which would otherwise only set _stopAsked
  // again and return while the recording went on.
  _starting = false;
  if (!recorder.StartRecording(settings)) {
    engine::Debug::LogError("The recording could not be started");
    EndMicrophone();
    co_return;
  }
  _recording = true;
  if (_stopAsked) StopRecording();  // released while the microphone was coming up
}

void VideoRecorderDriver::StopRecording() {
  if (_starting) {
    _stopAsked = true;
    return;
  }
  if (!_recording) return;
  _recording = false;
  // Keeps busy() true until the file is written, so no new recording starts over an unfinished
  // one.
  _stopping = true;
  // The callback may come after this component is gone; the handle then gives null and nothing is
  // touched.
  engine::Handle<VideoRecorderDriver> self(this);
  capture::VideoRecorder::Get().StopRecording([self](const std::string& path) {
    VideoRecorderDriver* driver = self.Get();
    if (!driver) return;
    // Cleared before the path is looked at, so a failed write also frees the driver, and a
    // Finished listener may start the next recording at once.
    driver->_stopping = false;
    driver->EndMicrophone();
    if (path.empty()) {
      engine::Debug::LogError("The recording could not be written");
      return;
    }
    engine::Debug::Log("Saved recording to: " + path);
    driver->Finished.Invoke(path);
  });
}

namespace {
const engine::ComponentType& kVideoRecorderDriver =
    engine::RegisterComponent<VideoRecorderDriver>("VideoRecorderDriver")
        .Field("recordMicrophone", &VideoRecorderDriver::recordMicrophone)
        .Field("microphoneWaitSeconds", &VideoRecorderDriver::microphoneWaitSeconds)
        .Operation("StartRecording", &VideoRecorderDriver::StartRecording)
        .Operation("StopRecording", &VideoRecorderDriver::StopRecording);
}  // namespace
