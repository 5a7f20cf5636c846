/*
 * Turns camera frames into found, moved and lost reports for the tracking kit. Step reads a frame,
 * keeps an RGBA copy, recognises targets and solves their poses, then runs each known target
 * through its own debounce, whose answer decides the call to the kit.
 */
#include "runtime/vision/camera_target_feed.h"

#include "runtime/core/world.h"

namespace runtime::vision {

CameraTargetFeed::CameraTargetFeed(SimulatedImageTracking& kit, IFrameSource& source,
                                   const ImageTargetRecognizer& recognizer, Options options, engine::World* world)
    : _kit(&kit), _source(&source), _recognizer(&recognizer), _options(options), _world(world) {
  if (_world) _pump = _world->AddPump([this] { Step(); });
}

// The pump's callback holds this object's address, so it has to be removed before the object goes.
CameraTargetFeed::~CameraTargetFeed() {
  if (_world) _world->RemovePump(_pump);
}

bool CameraTargetFeed::IsTracked(const std::string& name) const {
  auto it = _targets.find(name);
  return it != _targets.end() && it->second.debounce.tracked();
}

// Relies on the valid() check in Step: input and output then have equally many pixels, so one end
// test bounds both pointers.
void CameraTargetFeed::KeepFrame(const PixelImage& bgr) {
  _latest.width = bgr.width;
  _latest.height = bgr.height;
  _latest.pixels.resize(PixelImage::ByteCount(bgr.width, bgr.height, 4));
  const int channels = bgr.channels;
  const uint8_t* in = bgr.pixels.data();
  for (uint8_t *out = _latest.pixels.data(), *end = out + _latest.pixels.size(); out != end; out += 4, in += channels) {
    if (channels == 1) {
      out[0] = out[1] = out[2] = in[0];
    } else {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
    out[3] = channels == 4 ? in[3] : 255;
  }
}

void CameraTargetFeed::Step() {
  _detections.clear();
  if (_source->Read(_frame) && _frame.valid()) {
    ++_framesRead;
    KeepFrame(_frame);
    _detections = _recognizer->Recognize(_frame);
  }
  const CameraModel camera = CameraModel::ForFrame(_frame.size());
  std::map<std::string, const TargetDetection*> seen;
  for (const auto& d : _detections) {
    const PixelSize size = _recognizer->TargetSize(d.name);
    tracking::Pose pose;
    // A detection without a known size or a solvable pose stays out of seen and so counts as a
    // miss.
    if (size.width <= 0 || !PoseFromCorners(d.corners, double(size.height) / size.width, camera, pose)) continue;
    seen[d.name] = &d;
    // An existing entry keeps its running count; only a new name gets a fresh debounce.
    auto [it, added] = _targets.try_emplace(d.name, Tracked{{_options.framesToFind, _options.framesToLose}, {}});
    it->second.pose = pose;
  }
  // Walks every target sighted so far, not just this frame's, because misses have to be counted
  // too, also when no frame was read.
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
