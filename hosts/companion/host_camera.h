#pragma once
// A webcam or a picture or video file as the AR camera: each frame its picture becomes the
// AR view's background, and the image targets of the AR bundle are recognised in it and fed
// to the image-tracking kit (found, lost and the pose). The target pictures are read from the
// cached "ar" bundle once AR content has placed its targets. While the camera permission is
// refused the camera gives black frames, as a phone's does.
#include <memory>
#include <string>

#include "platform/engine/ui_controls.h"
#include "runtime/devices/simulated_image_tracking.h"
#include "runtime/vision/camera_source.h"
#include "runtime/vision/camera_target_feed.h"
#include "runtime/vision/image_target_recognizer.h"

namespace engine {
class World;
}

namespace companion {

class HostCamera {
 public:
  // The bundle whose "pictures/NAME.png" entries are the targets' pictures.
  static constexpr const char* kTargetBundle = "ar";

  // Null with `error` set when the device or file cannot be opened.
  static std::unique_ptr<HostCamera> Open(const std::string& deviceOrFile, engine::World& world,
                                          runtime::SimulatedImageTracking& kit, std::string& error);
  ~HostCamera();
  HostCamera(const HostCamera&) = delete;
  HostCamera& operator=(const HostCamera&) = delete;

  size_t targetCount() const { return _recognizer.targetCount(); }

 private:
  HostCamera(engine::World& world, runtime::SimulatedImageTracking& kit,
             std::unique_ptr<runtime::vision::CameraSource> source);
  // The camera's frames while the permission holds, black ones of the same size otherwise.
  class PermittedSource final : public runtime::vision::IFrameSource {
   public:
    explicit PermittedSource(runtime::vision::IFrameSource& camera) : _camera(camera) {}
    bool Read(runtime::vision::PixelImage& bgr) override;

   private:
    runtime::vision::IFrameSource& _camera;
    runtime::vision::PixelSize _size{640, 480};
  };

  void Pump();
  void LoadTargetPictures();
  void ShowFrame();

  engine::World& _world;
  runtime::SimulatedImageTracking& _kit;
  std::unique_ptr<runtime::vision::CameraSource> _source;
  PermittedSource _permitted{*_source};
  runtime::vision::ImageTargetRecognizer _recognizer;
  std::unique_ptr<runtime::vision::CameraTargetFeed> _feed;
  engine::TexturePtr _texture;
  int64_t _shownFrame = 0;
  bool _picturesLoaded = false;
  int _pump = -1;
};

}  // namespace companion
