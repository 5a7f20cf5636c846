#pragma once
// Drives the platform's MP4 recorder: the screen's size taken when created, 12 pictures a
// second, and the microphone's sound when the flag asks for it and the user allowed it. The
// finished notice carries the written file's path; a recording that failed is logged and
// gives no notice, so the previous video stays the current one.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"

class VideoRecorderDriver : public engine::Component {
 public:
  bool recordMicrophone = true;
  // Longest wait for the microphone's first samples before recording without sound.
  float microphoneWaitSeconds = 1;
  engine::Event<const std::string&> Finished;

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  void StartRecording();
  void StopRecording();
  // From the start until the file is written.
  bool busy() const { return _starting || _recording || _stopping; }
  bool recordingWithSound() const { return _withSound; }
  int videoWidth() const { return _width; }
  int videoHeight() const { return _height; }

  static constexpr int kFrameRate = 12;

 private:
  engine::Task<void> StartAsync();
  void EndMicrophone();

  int _width = 0;
  int _height = 0;
  bool _starting = false;
  bool _recording = false;
  bool _stopping = false;
  bool _stopAsked = false;
  bool _withSound = false;
  bool _microphoneOn = false;
};
