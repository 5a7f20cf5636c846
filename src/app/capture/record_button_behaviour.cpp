#include "app/capture/record_button_behaviour.h"

#include <algorithm>

#include "platform/engine/component_registry.h"

void RecordButtonBehaviour::HandleClickStart() {
  if (_pressed) return;  // a second finger on a held button
  _pressed = true;
  if (auto* fill = recordingFill.Get()) fill->fillAmount = 0;
  videoDelay = StartCoroutine(PressAsync(delayBeforeVideo, lengthLimit), "RecordButton press");
}

engine::Task<void> RecordButtonBehaviour::PressAsync(float delay, float limit) {
  shouldMakeScreenshot = true;
  co_await engine::WaitForSeconds(delay);
  shouldMakeScreenshot = false;
  if (auto* recorder = videoRecorder.Get()) recorder->StartRecording();
  co_await engine::WaitForSeconds(limit);
  videoDelay = {};  // this routine ends here: the release below must not stop it
  HandleClickEnd();
}

void RecordButtonBehaviour::HandleClickEnd() {
  // A release after the length limit already stopped the video has nothing left to do; stopping
  // again would blank the finished video's path.
  if (!_pressed) return;
  _pressed = false;
  if (videoDelay.running()) videoDelay.Stop();
  videoDelay = {};
  if (shouldMakeScreenshot) {
    if (auto* screenshots = screenshotManager.Get()) screenshots->MakeScreenshot();
  } else if (auto* recorder = videoRecorder.Get()) {
    recorder->StopRecording();
  }
}

void RecordButtonBehaviour::OnDisable() {
  // The routine stops with the component; a video it started must not run on unseen.
  if (_pressed && !shouldMakeScreenshot)
    if (auto* recorder = videoRecorder.Get()) recorder->StopRecording();
  _pressed = false;
  videoDelay = {};
}

void RecordButtonBehaviour::Update() {
  if (!videoDelay) return;
  if (auto* fill = recordingFill.Get()) fill->fillAmount = std::min(1.0f, fill->fillAmount + 0.001f);
}

namespace {
const engine::ComponentType& kRecordButtonBehaviour =
    engine::RegisterComponent<RecordButtonBehaviour>("RecordButtonBehaviour")
        .Field("videoRecorder", &RecordButtonBehaviour::videoRecorder)
        .Field("screenshotManager", &RecordButtonBehaviour::screenshotManager)
        .Field("delayBeforeVideo", &RecordButtonBehaviour::delayBeforeVideo)
        .Field("lengthLimit", &RecordButtonBehaviour::lengthLimit)
        .Field("recordingFill", &RecordButtonBehaviour::recordingFill)
        .Operation("HandleClickStart", &RecordButtonBehaviour::HandleClickStart)
        .Operation("HandleClickEnd", &RecordButtonBehaviour::HandleClickEnd);
}  // namespace
