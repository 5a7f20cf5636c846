#pragma once
// The camera as the image-tracking kit's eyes: once per frame it takes the next camera frame,
// recognises the image targets in it and tells the kit which pictures it sees and where
// (found after `framesToFind` frames in a row, lost after `framesToLose` frames without a
// match; a tracked picture keeps its last pose through the frames it is missed). The frame
// is kept as RGBA pixels for the AR view's background. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/devices/simulated_image_tracking.h"
#include "runtime/vision/camera_source.h"
#include "runtime/vision/image_target_recognizer.h"
#include "runtime/vision/target_debounce.h"
#include "runtime/vision/target_pose.h"

namespace engine {
class World;
}

namespace runtime::vision {

// Rows from the top, 4 bytes a pixel (index = (y * width + x) * 4).
struct RgbaFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

class CameraTargetFeed {
 public:
  struct Options {
    int framesToFind = 2;
    int framesToLose = 5;
  };

  // With a world, Step runs in a world pump; the kit, source and recognizer outlive the feed.
  CameraTargetFeed(SimulatedImageTracking& kit, IFrameSource& source, const ImageTargetRecognizer& recognizer,
                   Options options, engine::World* world = nullptr);
  ~CameraTargetFeed();
  CameraTargetFeed(const CameraTargetFeed&) = delete;
  CameraTargetFeed& operator=(const CameraTargetFeed&) = delete;

  // One frame's work; the kit places its targets before this returns.
  void Step();

  const RgbaFrame& latestFrame() const { return _latest; }
  int64_t framesRead() const { return _framesRead; }
  bool IsTracked(const std::string& name) const;
  // This frame's detections (empty names are never reported).
  const std::vector<TargetDetection>& detections() const { return _detections; }

 private:
  struct Tracked {
    TargetDebounce debounce;
    tracking::Pose pose;
  };
  void KeepFrame(const PixelImage& bgr);

  SimulatedImageTracking* _kit;
  IFrameSource* _source;
  const ImageTargetRecognizer* _recognizer;
  Options _options;
  engine::World* _world;
  int _pump = -1;
  PixelImage _frame;
  RgbaFrame _latest;
  int64_t _framesRead = 0;
  std::vector<TargetDetection> _detections;
  std::map<std::string, Tracked> _targets;
};

}  // namespace runtime::vision
