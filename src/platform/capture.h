#pragma once
// Capture and sharing: the screen's pixels and their encodings, a video recorder with
// microphone capture, the device gallery and share sheet, and haptics.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/locator.h"

namespace capture {

// 24-bit RGB pixels, rows from the bottom (index = (y * width + x) * 3), as the engine
// numbers texture pixels.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// A file written or handed over: its path, or an error text.
struct FileResult {
  std::string path;
  std::string error;
  bool ok() const { return error.empty(); }
};

class IScreenCapture {
 public:
  virtual ~IScreenCapture() = default;
  virtual int screenWidth() = 0;
  virtual int screenHeight() = 0;
  // The drawn frame's pixels in the rectangle (origin at the bottom left), clipped to the screen.
  virtual RgbImage ReadScreenPixels(int x, int y, int width, int height) = 0;
  virtual std::vector<uint8_t> EncodeToJPG(const RgbImage& image, int quality) = 0;
  virtual std::vector<uint8_t> EncodeToPNG(const RgbImage& image) = 0;
  // The whole screen as a PNG file named `fileName` in the persistent data folder.
  virtual FileResult CaptureScreenshot(const std::string& fileName) = 0;
};

struct VideoSettings {
  int width = 0;
  int height = 0;
  int frameRate = 12;
  int sampleRate = 0;  // 0 with 0 channels: no audio track
  int channelCount = 0;
  int videoBitRate = 5'909'760;
  int keyframeInterval = 3;
};

class IVideoRecorder {
 public:
  virtual ~IVideoRecorder() = default;
  // Records the main camera's picture (and the microphone when the settings carry audio).
  virtual bool StartRecording(const VideoSettings& settings) = 0;
  // Ends the recording; `finished` gets the written file's path (empty on failure) on the
  // main thread once writing is done, which is later than this call.
  virtual void StopRecording(std::function<void(const std::string& path)> finished) = 0;
  virtual bool isRecording() = 0;

  // Microphone capture into a looping clip of `seconds` at `sampleRate`.
  virtual bool StartMicrophone(int seconds, int sampleRate) = 0;
  virtual int64_t MicrophonePosition() = 0;  // samples written into the clip so far, wrapped
  virtual void EndMicrophone() = 0;
  virtual int outputSampleRate() = 0;
  virtual int outputChannelCount() = 0;
};

class IMediaShare {
 public:
  virtual ~IMediaShare() = default;
  virtual FileResult SaveImageToGallery(const std::vector<uint8_t>& bytes, const std::string& album,
                                        const std::string& fileName) = 0;
  virtual FileResult SaveVideoToGallery(const std::string& existingPath, const std::string& album,
                                        const std::string& fileName) = 0;
  // Opens the system share sheet with one file.
  virtual bool ShareFile(const std::string& path) = 0;
};

enum class HapticType {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact
};

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  virtual void Vibrate() = 0;  // the device's plain vibration
  // A haptic pattern; nothing while haptics are switched off globally.
  virtual void PlayHaptic(HapticType type) = 0;
  virtual void SetHapticsActive(bool active) = 0;
  virtual bool hapticsActive() = 0;
};

class NullScreenCapture final : public IScreenCapture {
 public:
  int screenWidth() override { return 0; }
  int screenHeight() override { return 0; }
  RgbImage ReadScreenPixels(int, int, int, int) override { return {}; }
  std::vector<uint8_t> EncodeToJPG(const RgbImage&, int) override { return {}; }
  std::vector<uint8_t> EncodeToPNG(const RgbImage&) override { return {}; }
  FileResult CaptureScreenshot(const std::string&) override { return {{}, "no screen"}; }
};

class NullVideoRecorder final : public IVideoRecorder {
 public:
  bool StartRecording(const VideoSettings&) override { return false; }
  void StopRecording(std::function<void(const std::string&)>) override {}
  bool isRecording() override { return false; }
  bool StartMicrophone(int, int) override { return false; }
  int64_t MicrophonePosition() override { return 0; }
  void EndMicrophone() override {}
  int outputSampleRate() override { return 0; }
  int outputChannelCount() override { return 0; }
};

class NullMediaShare final : public IMediaShare {
 public:
  FileResult SaveImageToGallery(const std::vector<uint8_t>&, const std::string&, const std::string&) override {
    return {{}, "no gallery"};
  }
  FileResult SaveVideoToGallery(const std::string&, const std::string&, const std::string&) override {
    return {{}, "no gallery"};
  }
  bool ShareFile(const std::string&) override { return false; }
};

class NullHaptics final : public IHaptics {
 public:
  void Vibrate() override {}
  void PlayHaptic(HapticType) override {}
  void SetHapticsActive(bool) override {}
  bool hapticsActive() override { return false; }
};

using ScreenCapture = platform::Locator<IScreenCapture, NullScreenCapture>;
using VideoRecorder = platform::Locator<IVideoRecorder, NullVideoRecorder>;
using MediaShare = platform::Locator<IMediaShare, NullMediaShare>;
using Haptics = platform::Locator<IHaptics, NullHaptics>;

}  // namespace capture
