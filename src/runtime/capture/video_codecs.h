#pragma once
// What the recorder and the player need of a video codec library: an MP4 file written frame
// by frame, and a video file's pictures read in order. The implementations (FFmpeg) live in the
// media module, loaded on first use; these interfaces are all the runtime knows of them.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace runtime {

struct Mp4Settings {
  int width = 0;
  int height = 0;
  int frameRate = 30;
  int videoBitRate = 5'909'760;
  int keyframeInterval = 3;
  int sampleRate = 0;  // 0 with 0 channels: no audio track
  int channelCount = 0;
  int audioBitRate = 128'000;
};

// Bgra: the bytes of a little-endian ARGB8888 surface, as SDL's software renderer draws.
enum class PixelLayout { Rgba, Rgb, Bgra };

// Pixels that stay valid during the call; rows from the top unless `bottomUp`.
struct FrameView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  PixelLayout layout = PixelLayout::Rgba;
  bool bottomUp = false;
};

// An MP4 file that grows under a temporary name and takes its own once complete. Errors are
// texts; after one, the writer only accepts Abandon (or destruction).
class IMp4Writer {
 public:
  virtual ~IMp4Writer() = default;
  // An error text, empty once the file is open. The folder must exist.
  virtual std::string Open(const std::filesystem::path& path, const Mp4Settings& settings) = 0;
  // The next picture, 1 ÷ frame rate after the previous one.
  virtual std::string WriteVideoFrame(const FrameView& frame) = 0;
  // Interleaved samples of the audio track's channel count.
  virtual std::string WriteAudio(std::span<const int16_t> interleaved) = 0;
  // Flushes the encoders, closes the file and gives it its name.
  virtual std::string Finish() = 0;
  // Closes and deletes what was written.
  virtual void Abandon() = 0;
  virtual bool isOpen() const = 0;
  virtual bool hasAudio() const = 0;
  virtual const std::string& videoEncoder() const = 0;
  virtual int64_t videoFrames() const = 0;
};

// A video file's pictures, one after the other from the start.
class IVideoDecoder {
 public:
  virtual ~IVideoDecoder() = default;
  // An error text (the line the log shows), empty once the file is open at its start.
  virtual std::string Open(const std::string& path) = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual double length() const = 0;  // seconds, 0 when the file does not say
  // Decodes the next picture and gives its time in seconds; false at the end of the video.
  virtual bool NextPicture(double& seconds) = 0;
  // The last decoded picture scaled to `width` x `height` into width * height * 4 bytes: RGBA,
  // rows from the bottom as textures number them.
  virtual bool CopyPicture(int width, int height, uint8_t* rgbaBottomUp) = 0;
};

}  // namespace runtime
