/*
 * Records the screen, or pictures from a supplier, together with the microphone into numbered MP4
 * files. A world pump drains the microphone and, while recording, writes as many pictures as real
 * time calls for, repeating one when the loop is slower than the frame rate. The microphone is
 * shared with a separate clip capture, so two flags decide when it may stop. The first write error
 * sets a flag that ends further writing and makes the stop abandon the file.
 */
#include "runtime/capture/mp4_recorder.h"

#include <cmath>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread.h"
#include "platform/engine/time.h"
#include "runtime/core/world.h"
#include "runtime/media/media_module.h"

namespace runtime {

Mp4Recorder::Mp4Recorder(engine::World& world, std::filesystem::path folder)
    : _world(&world), _folder(std::move(folder)) {
  _pump = world.AddPump([this] { Update(); });
}

// An unfinished video is abandoned, and the microphone is stopped only if a clip or a recording
// here was using it.
Mp4Recorder::~Mp4Recorder() {
  capture::VideoRecorder::Reset(this);
  _world->RemovePump(_pump);
  if (_recording) _writer->Abandon();
  if (_microphone && _microphone->isCapturing() && (_clipOn || _recording)) _microphone->Stop();
}

bool Mp4Recorder::StartRecording(const capture::VideoSettings& settings) {
  if (_recording || settings.width <= 0 || settings.height <= 0 || settings.frameRate <= 0) return false;
  // The video's time starts when it is asked for: opening a large encoder takes a while, and
  // the first picture stands for that while.
  const double askedAt = engine::Time::realtimeSinceStartup();
  const std::filesystem::path folder =
      _folder.empty() ? std::filesystem::path(engine::Application::persistentDataPath()) / "Recordings" : _folder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    engine::Debug::LogError("Recording could not be started: " + folder.string() + ": " + ec.message());
    return false;
  }
  // Starts after the count of finished files and skips names in use: with none finished and
  // recording-1.mp4 on disk, it takes recording-2.mp4.
  int n = _written;
  do _file = folder / ("recording-" + std::to_string(++n) + ".mp4");
  while (std::filesystem::exists(_file, ec));

  Mp4Settings mp4{
      settings.width, settings.height, settings.frameRate, settings.videoBitRate, settings.keyframeInterval, 0, 0};
  if (settings.sampleRate > 0 && settings.channelCount > 0) {
    if (!_microphone) {
      engine::Debug::Log("Recording without sound: no microphone");
    } else {
      // A microphone already running for a clip keeps its rate, so sound is added only if that
      // rate matches.
      if (!_microphone->isCapturing()) _microphone->Start(settings.sampleRate);
      if (_microphone->sampleRate() == settings.sampleRate) {
        mp4.sampleRate = settings.sampleRate;
        mp4.channelCount = settings.channelCount;
      } else {
        engine::Debug::Log("Recording without sound: the microphone captures " +
                           std::to_string(_microphone->sampleRate()) + " samples a second, not " +
                           std::to_string(settings.sampleRate));
      }
    }
  }
  // `_recording` is still false here, so the samples are read and counted but not written.
  PullMicrophone();  // what was captured before the start is not part of the video
  if (!_writer) {
    media::IMediaCodecs* codecs = media::Codecs();
    if (codecs) _writer = codecs->CreateMp4Writer();
  }
  // Without the media module there is no encoder, as on a device without one.
  if (auto error = _writer ? _writer->Open(_file, mp4) : "no video encoder"; !error.empty()) {
    engine::Debug::LogError("Recording could not be started: " + error);
    ReleaseMicrophone();
    return false;
  }
  _settings = settings;
  _startedAt = askedAt;
  _framesWritten = 0;
  _failed = false;
  _recording = true;
  return true;
}

// Takes an empty string as success and logs only the first failure of a recording.
void Mp4Recorder::Check(const std::string& error) {
  if (error.empty() || _failed) return;
  _failed = true;
  engine::Debug::LogError("Recording could not be written: " + error);
}

bool Mp4Recorder::NextPicture(FrameView& frame) {
  if (_supplier) return _supplier(frame);
  auto& screen = capture::ScreenCapture::Get();
  _screen = screen.ReadScreenPixels(0, 0, screen.screenWidth(), screen.screenHeight());
  if (_screen.width <= 0 || _screen.height <= 0 || _screen.pixels.size() < size_t(_screen.width) * _screen.height * 3)
    return false;
  // The view points into `_screen`, which must stay unchanged until the frame is written.
  frame = {_screen.pixels.data(), _screen.width, _screen.height, PixelLayout::Rgb, true};
  return true;
}

// Works from the total due since the start, so rounding does not add up. At 30 a second, 0.5 s
// makes 15 due; with 12 written, the same picture goes out three times.
void Mp4Recorder::WriteDueFrames(bool stopping) {
  const double elapsed = engine::Time::realtimeSinceStartup() - _startedAt;
  int64_t due = static_cast<int64_t>(std::floor(elapsed * _settings.frameRate + 1e-6));
  if (stopping && due < 1) due = 1;  // a video holds at least one picture
  if (_framesWritten >= due || _failed) return;
  FrameView frame;
  if (!NextPicture(frame)) {
    // Without a picture, black frames keep the video in step with the clock.
    _black.assign(size_t(_settings.width) * _settings.height * 4, 0);
    for (size_t i = 3; i < _black.size(); i += 4) _black[i] = 255;
    frame = {_black.data(), _settings.width, _settings.height, PixelLayout::Rgba, false};
  }
  for (; _framesWritten < due && !_failed; ++_framesWritten) Check(_writer->WriteVideoFrame(frame));
}

// Drains the microphone even when nothing is recorded, so that the clip position advances and old
// samples do not end up in a later video.
void Mp4Recorder::PullMicrophone() {
  if (!_microphone || !_microphone->isCapturing()) return;
  _samples.clear();
  _microphone->ReadCaptured(_samples);
  _captured += static_cast<int64_t>(_samples.size());
  if (!_recording || !_writer->hasAudio() || _failed || _samples.empty()) return;
  const int channels = _settings.channelCount;  // the microphone is mono: every channel hears it
  // In stereo, samples a, b become a, a, b, b.
  _interleaved.resize(_samples.size() * channels);
  for (size_t i = 0; i < _samples.size(); ++i)
    for (int c = 0; c < channels; ++c) _interleaved[i * channels + c] = _samples[i];
  Check(_writer->WriteAudio(_interleaved));
}

void Mp4Recorder::Update() {
  PullMicrophone();
  if (_recording) WriteDueFrames(false);
}

void Mp4Recorder::StopRecording(std::function<void(const std::string&)> finished) {
  std::string path;
  if (_recording) {
    // Comes before `_recording` is cleared, as `PullMicrophone` writes sound only while it is set.
    PullMicrophone();
    WriteDueFrames(true);
    _recording = false;
    // `path` stays empty unless the file was finished, and that is how the callback learns of a
    // failure.
    if (_failed) {
      _writer->Abandon();
    } else if (auto error = _writer->Finish(); !error.empty()) {
      Check(error);
    } else {
      ++_written;
      path = _file.string();
    }
    ReleaseMicrophone();
  }
  // Writing a video ends after the stop, never inside it.
  if (finished) engine::MainThread::Post([finished = std::move(finished), path] { finished(path); });
}

// Does nothing while a clip or a recording still needs the microphone, so callers clear their own
// flag first.
void Mp4Recorder::ReleaseMicrophone() {
  if (!_clipOn && !_recording && _microphone && _microphone->isCapturing()) _microphone->Stop();
}

bool Mp4Recorder::StartMicrophone(int seconds, int sampleRate) {
  if (seconds <= 0 || sampleRate <= 0 || !_microphone) return false;
  if (_microphone->isCapturing()) _microphone->Stop();
  if (!_microphone->Start(sampleRate)) return false;
  _clipOn = true;
  _clipSamples = static_cast<int64_t>(seconds) * sampleRate;
  _captured = 0;
  return true;
}

// Wraps like a ring: a 3 s clip at 16000 Hz has 48000 samples, so 50000 captured gives 2000.
// Pulling first brings the count up to date and, during a recording, also passes that sound to the
// video.
int64_t Mp4Recorder::MicrophonePosition() {
  if (!_clipOn) return 0;
  PullMicrophone();
  return _captured % _clipSamples;
}

void Mp4Recorder::EndMicrophone() {
  _clipOn = false;
  ReleaseMicrophone();
}

}  // namespace runtime
