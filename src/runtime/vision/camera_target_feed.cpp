#include "runtime/vision/camera_target_feed.h"

#include <opencv2/imgproc.hpp>

#include "runtime/core/world.h"

namespace runtime::vision {

CameraTargetFeed::CameraTargetFeed(SimulatedImageTracking& kit, IFrameSource& source,
                                   const ImageTargetRecognizer& recognizer, Options options, engine::World* world)
    : _kit(&kit), _source(&source), _recognizer(&recognizer), _options(options), _world(world) {
  if (_world) _pump = _world->AddPump([this] { Step(); });
}

CameraTargetFeed::~CameraTargetFeed() {
  if (_world) _world->RemovePump(_pump);
}

bool CameraTargetFeed::IsTracked(const std::string& name) const {
  auto it = _targets.find(name);
  return it != _targets.end() && it->second.debounce.tracked();
}

void CameraTargetFeed::KeepFrame(const cv::Mat& bgr) {
  _latest.width = bgr.cols;
  _latest.height = bgr.rows;
  _latest.pixels.resize(size_t(bgr.cols) * bgr.rows * 4);
  cv::Mat rgba(bgr.rows, bgr.cols, CV_8UC4, _latest.pixels.data());
  cv::cvtColor(bgr, rgba, bgr.channels() == 1 ? cv::COLOR_GRAY2RGBA : cv::COLOR_BGR2RGBA);
}

void CameraTargetFeed::Step() {
  _detections.clear();
  if (_source->Read(_frame) && !_frame.empty()) {
    ++_framesRead;
    KeepFrame(_frame);
    _detections = _recognizer->Recognize(_frame);
  }
  const CameraModel camera = CameraModel::ForFrame(_frame.size());
  std::map<std::string, const TargetDetection*> seen;
  for (const auto& d : _detections) {
    const cv::Size size = _recognizer->TargetSize(d.name);
    tracking::Pose pose;
    if (size.width <= 0 || !PoseFromCorners(d.corners, double(size.height) / size.width, camera, pose)) continue;
    seen[d.name] = &d;
    auto [it, added] = _targets.try_emplace(d.name, Tracked{{_options.framesToFind, _options.framesToLose}, {}});
    it->second.pose = pose;
  }
  for (auto& [name, t] : _targets) {
    const bool now = seen.count(name) > 0;
    switch (t.debounce.Observe(now)) {
      case TargetDebounce::Change::Found: _kit->Found(name, t.pose); break;
      case TargetDebounce::Change::Lost: _kit->Lost(name); break;
      case TargetDebounce::Change::None:
        if (now && t.debounce.tracked()) _kit->Move(name, t.pose);
        break;
    }
  }
  _kit->Update();
}

}  // namespace runtime::vision
