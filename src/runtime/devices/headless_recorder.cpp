/*
 * Stands in for a video recorder by timing the span between start and stop and writing a JSON
 * description of it. StartRecording keeps the settings and the start time, and StopRecording turns
 * them into a length and a frame count and posts the file's path to the main thread. The
 * microphone is a separate clock with its own start time and runs whether or not a recording is
 * active.
 */
#include "runtime/devices/headless_recorder.h"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/time.h"
#include "runtime/devices/files.h"

namespace runtime {

HeadlessRecorder::~HeadlessRecorder() { capture::VideoRecorder::Reset(this); }

bool HeadlessRecorder::StartRecording(const capture::VideoSettings& settings) {
  // A second start during a recording is refused, so the running one keeps its settings and start
  // time.
  if (_recording || settings.width <= 0 || settings.height <= 0 || settings.frameRate <= 0) return false;
  _settings = settings;
  _startedAt = engine::Time::realtimeSinceStartup();
  _recording = true;
  return true;
}

void HeadlessRecorder::StopRecording(std::function<void(const std::string&)> finished) {
  std::string path;
  if (_recording) {
    _recording = false;
    const double seconds = std::max(0.0, engine::Time::realtimeSinceStartup() - _startedAt);
    nlohmann::ordered_json description = {
        {"format", "companion-headless-recording"},
        {"note", "written by the headless recorder; no picture or sound is encoded"},
        {"width", _settings.width},
        {"height", _settings.height},
        {"frameRate", _settings.frameRate},
        {"sampleRate", _settings.sampleRate},
        {"channelCount", _settings.channelCount},
        {"videoBitRate", _settings.videoBitRate},
        {"keyframeInterval", _settings.keyframeInterval},
        {"seconds", seconds},
        {"frames", static_cast<int64_t>(std::floor(seconds * _settings.frameRate))},
    };
    // The number rises with each stopped recording, so one recorder object never reuses a file
    // name.
    const auto file = std::filesystem::path(engine::Application::persistentDataPath()) / "Recordings" /
                      ("recording-" + std::to_string(++_written) + ".json");
    if (auto error = WriteFileAtomically(file, description.dump()); error.empty())
      path = file.string();
    else
      engine::Debug::LogError("Recording could not be written: " + error);
  }
  // Writing a video ends after the stop, never inside it.
  if (finished) engine::MainThread::Post([finished = std::move(finished), path] { finished(path); });
}

bool HeadlessRecorder::StartMicrophone(int seconds, int sampleRate) {
  if (seconds <= 0 || sampleRate <= 0) return false;
  _micOn = true;
  _micStartedAt = engine::Time::realtimeSinceStartup();
  _micRate = sampleRate;
  // Widened before multiplying, because a long clip can pass the 32-bit range. The checks above
  // keep this above zero, which the modulo in MicrophonePosition needs.
  _micClipSamples = static_cast<int64_t>(seconds) * sampleRate;
  return true;
}

int64_t HeadlessRecorder::MicrophonePosition() {
  if (!_micOn) return 0;
  const double elapsed = engine::Time::realtimeSinceStartup() - _micStartedAt;
  // The position wraps like a looping clip: 12.5 s into a 10 s clip at 48000 Hz gives 600000 %
  // 480000 = 120000.
  return static_cast<int64_t>(elapsed * _micRate) % _micClipSamples;
}

}  // namespace runtime
