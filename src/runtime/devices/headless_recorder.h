#pragma once
// The headless video recorder. It encodes no picture and no sound: it writes a small
// JSON description of the recording (format "companion-headless-recording": the
// settings, the length in real seconds and the number of frames the real recorder would
// have written) to <data folder>/Recordings/recording-<n>.json, and reports it as the
// finished file one frame after the stop. The microphone's clip position follows the
// engine's real time.
#include <cstdint>
#include <string>

#include "platform/capture.h"

namespace runtime {

class HeadlessRecorder final : public capture::IVideoRecorder {
 public:
  HeadlessRecorder() = default;
  ~HeadlessRecorder() override;

  bool StartRecording(const capture::VideoSettings& settings) override;
  void StopRecording(std::function<void(const std::string& path)> finished) override;
  bool isRecording() override { return _recording; }

  bool StartMicrophone(int seconds, int sampleRate) override;
  int64_t MicrophonePosition() override;
  void EndMicrophone() override { _micOn = false; }
  int outputSampleRate() override { return 48000; }
  int outputChannelCount() override { return 2; }

  int recordingsWritten() const { return _written; }

 private:
  bool _recording = false;
  capture::VideoSettings _settings;
  double _startedAt = 0;
  int _written = 0;
  bool _micOn = false;
  double _micStartedAt = 0;
  int64_t _micClipSamples = 0;
  int _micRate = 0;
};

}  // namespace runtime
