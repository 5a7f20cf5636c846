#pragma once
// The record button: a press released before `delayBeforeVideo` takes a screenshot; held
// longer it records a video until the release, or until `lengthLimit` seconds of recording.
#include "app/capture/screenshot_manager.h"
#include "app/capture/video_recorder.h"
#include "platform/engine/component.h"
#include "platform/engine/event_system.h"
#include "platform/engine/ui_controls.h"

class RecordButtonBehaviour : public engine::Component,
                              public engine::IPointerDownHandler,
                              public engine::IPointerUpHandler {
 public:
  engine::Handle<VideoRecorder> videoRecorder;
  engine::Handle<ScreenshotManager> screenshotManager;
  float delayBeforeVideo = 1;
  float lengthLimit = 180;
  engine::Handle<engine::Image> recordingFill;
  bool shouldMakeScreenshot = true;
  engine::Coroutine videoDelay;

  void HandleClickStart();
  void HandleClickEnd();
  void Update() override;
  void OnDisable() override;

  void OnPointerDown(engine::PointerEventData&) override { HandleClickStart(); }
  void OnPointerUp(engine::PointerEventData&) override { HandleClickEnd(); }

  bool pressed() const { return _pressed; }

 private:
  engine::Task<void> PressAsync(float delay, float limit);
  bool _pressed = false;
};
