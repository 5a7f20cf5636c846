#pragma once
// The headless image-tracking kit: hosts and tests say which pictures the camera sees.
// Once per frame (a world pump, so before the frame tick and the late tick) every live,
// active target whose picture is seen is moved to the picture's pose, and targets whose
// state changed hear found or lost. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "platform/image_tracking.h"

namespace engine {
class World;
}

namespace runtime {

class SimulatedImageTracking final : public tracking::IImageTracking {
 public:
  explicit SimulatedImageTracking(engine::World& world);
  ~SimulatedImageTracking() override;
  SimulatedImageTracking(const SimulatedImageTracking&) = delete;
  SimulatedImageTracking& operator=(const SimulatedImageTracking&) = delete;

  // The camera sees the picture `imageName` at `pose` / moves it / no longer sees it.
  void Found(const std::string& imageName, const tracking::Pose& pose = {});
  void Move(const std::string& imageName, const tracking::Pose& pose);
  void Lost(const std::string& imageName);
  bool IsSeen(const std::string& imageName) const;

  int targetCount() const;
  int cameraPermissionRequests() const { return _cameraPermissionRequests; }

  // The per-frame work; public for owners without a world pump.
  void Update();

  void Register(tracking::ImageTargetBehaviour* target) override;
  void Unregister(tracking::ImageTargetBehaviour* target) override;
  void RequestCameraPermission() override { ++_cameraPermissionRequests; }
  // What a camera feed shows as the AR view's background.
  void SetCameraTexture(engine::TexturePtr texture) { _cameraTexture = std::move(texture); }
  engine::TexturePtr CameraTexture() const override { return _cameraTexture; }

 private:
  struct Picture {
    bool seen = false;
    tracking::Pose pose;
  };
  engine::World* _world;
  int _pump = -1;
  std::map<std::string, Picture> _pictures;
  std::vector<engine::Handle<tracking::ImageTargetBehaviour>> _targets;
  int _cameraPermissionRequests = 0;
  engine::TexturePtr _cameraTexture;
};

}  // namespace runtime
