#pragma once
// The video recorder: real MP4 files (the media module's IMp4Writer) of the drawn frames and, when the
// settings ask for sound and a microphone is attached, its sound as an AAC track. Frames are
// taken once per engine frame (a world pump) and written at the settings' rate by the real
// clock, repeating a picture when a frame took longer. Files go to <folder>/recording-<n>.mp4
// (by default the folder "Recordings" in the data folder) under a temporary name until the
// stop; the finished notice comes one frame after the stop, with the path or empty on any
// failure, which is logged. The microphone's clip position counts the samples it captured.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "runtime/capture/microphone.h"
#include "runtime/capture/video_codecs.h"

namespace engine {
class World;
}

namespace runtime {

class Mp4Recorder final : public capture::IVideoRecorder {
 public:
  // Gives the picture to record, valid until the next call; false: none this frame (black).
  using FrameSupplier = std::function<bool(FrameView& frame)>;

  explicit Mp4Recorder(engine::World& world, std::filesystem::path folder = {});
  ~Mp4Recorder() override;
  Mp4Recorder(const Mp4Recorder&) = delete;
  Mp4Recorder& operator=(const Mp4Recorder&) = delete;

  // By default the screen capture's drawn frame.
  void SetFrameSupplier(FrameSupplier supplier) { _supplier = std::move(supplier); }
  // Null: recordings have no sound and the microphone clip cannot start. It outlives the
  // recorder, or is detached first.
  void SetMicrophone(IMicrophone* microphone) { _microphone = microphone; }

  bool StartRecording(const capture::VideoSettings& settings) override;
  void StopRecording(std::function<void(const std::string& path)> finished) override;
  bool isRecording() override { return _recording; }

  bool StartMicrophone(int seconds, int sampleRate) override;
  int64_t MicrophonePosition() override;
  void EndMicrophone() override;
  int outputSampleRate() override { return 48000; }
  int outputChannelCount() override { return 2; }

  int recordingsWritten() const { return _written; }
  bool recordingHasSound() const { return _recording && _writer->hasAudio(); }

  // The per-frame work; public for owners without a world pump.
  void Update();

 private:
  void PullMicrophone();
  void WriteDueFrames(bool stopping);
  bool NextPicture(FrameView& frame);
  void Check(const std::string& error);
  void ReleaseMicrophone();

  engine::World* _world;
  int _pump = -1;
  std::filesystem::path _folder;
  FrameSupplier _supplier;
  IMicrophone* _microphone = nullptr;

  std::unique_ptr<IMp4Writer> _writer;  // made by the media module at the first recording
  bool _recording = false;
  bool _failed = false;
  capture::VideoSettings _settings;
  std::filesystem::path _file;
  double _startedAt = 0;
  int64_t _framesWritten = 0;
  int _written = 0;
  capture::RgbImage _screen;
  std::vector<uint8_t> _black;

  bool _clipOn = false;  // the looping microphone clip
  int64_t _clipSamples = 0;
  int64_t _captured = 0;
  std::vector<int16_t> _samples, _interleaved;
};

}  // namespace runtime
