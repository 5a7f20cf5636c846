#pragma once
// Capture and sharing: the screen's pixels and their encodings, a video recorder with
// microphone capture, the device gallery and share sheet, and haptics.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ui_controls.h"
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
  // Whether the album already holds a file of that name (saving it again would replace it).
  virtual bool GalleryContains(const std::string& album, const std::string& fileName) = 0;
  // Opens the system share sheet with one file and a message beside it; false when nothing
  // could be handed over (no such file, no sheet).
  virtual bool ShareFile(const std::string& path, const std::string& text) = 0;
  // Tells the device that the application wrote a capture ("screenshot" or "video") at `path`,
  // as a media scanner hears of new files.
  virtual void CaptureWritten(const std::string& kind, const std::string& path) = 0;
};

// Plays a video file's picture into a texture by the frame clock. Main thread only.
class IVideoPlayer {
 public:
  virtual ~IVideoPlayer() = default;
  // A file path or a "file://" URL.
  virtual void SetUrl(const std::string& url) = 0;
  // The texture the pictures are drawn into (scaled to its size); without one the player
  // makes one of the video's size.
  virtual void SetTargetTexture(engine::TexturePtr texture) = 0;
  virtual engine::TexturePtr texture() = 0;
  // Opens the file and shows its first picture; `prepared` says whether it could, later, on
  // the main thread.
  virtual void Prepare(std::function<void(bool ok)> prepared) = 0;
  virtual bool isPrepared() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  // Stops and goes back to the start.
  virtual void Stop() = 0;
  virtual bool isPlaying() = 0;
  virtual double time() = 0;
  virtual void SetTime(double seconds) = 0;
  virtual double length() = 0;
  // Called when playing reaches the end of the video.
  virtual void SetLoopPointReached(std::function<void()> reached) = 0;
};

class IVideoPlayback {
 public:
  virtual ~IVideoPlayback() = default;
  // Null when this device cannot play videos.
  virtual std::unique_ptr<IVideoPlayer> CreatePlayer() = 0;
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
  bool GalleryContains(const std::string&, const std::string&) override { return false; }
  bool ShareFile(const std::string&, const std::string&) override { return false; }
  void CaptureWritten(const std::string&, const std::string&) override {}
};

class NullVideoPlayback final : public IVideoPlayback {
 public:
  std::unique_ptr<IVideoPlayer> CreatePlayer() override { return nullptr; }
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
using VideoPlayback = platform::Locator<IVideoPlayback, NullVideoPlayback>;

}  // namespace capture
