#pragma once
// The image-tracking kit: image targets placed in AR content, found and lost as the
// camera recognises their printed pictures, and moved to the tracked pose every frame
// before the late frame tick.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"
#include "platform/locator.h"

namespace tracking {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(Quaternion, Quaternion) = default;
};

struct Pose {
  engine::Vector3 position;
  Quaternion rotation;
  friend bool operator==(const Pose&, const Pose&) = default;
};

// The kit's component on an image target's scene object. The kit writes the tracked pose
// into the object's position and into `rotation` (scene objects carry no rotation of their
// own); whoever smooths the pose may overwrite both afterwards.
class ImageTargetBehaviour : public engine::Component {
 public:
  // The name of the target's image (its image file's source name); empty: no image source.
  std::string imageName;
  Quaternion rotation;

  engine::Event<> OnTargetFound;
  engine::Event<> OnTargetLost;

  bool isTracked() const { return _tracked; }
  const Pose& trackedPose() const { return _pose; }

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class TrackingAccess;
  bool _tracked = false;
  Pose _pose;
};

class IImageTracking {
 public:
  virtual ~IImageTracking() = default;
  // Called by the targets themselves when they are created and destroyed.
  virtual void Register(ImageTargetBehaviour* target) = 0;
  virtual void Unregister(ImageTargetBehaviour* target) = 0;
  // The camera-permission request of the kit's camera device (no answer is reported).
  virtual void RequestCameraPermission() = 0;
  // The camera's latest picture for the AR view's background; null without a camera. The
  // texture is updated in place (Apply counts each new frame).
  virtual engine::TexturePtr CameraTexture() const { return nullptr; }
};

class NullImageTracking final : public IImageTracking {
 public:
  void Register(ImageTargetBehaviour*) override {}
  void Unregister(ImageTargetBehaviour*) override {}
  void RequestCameraPermission() override {}
};

using ImageTracking = platform::Locator<IImageTracking, NullImageTracking>;

// Lets a kit implementation set the tracked state of a target.
class TrackingAccess {
 public:
  static void SetTracked(ImageTargetBehaviour& t, bool tracked) { t._tracked = tracked; }
  static void SetPose(ImageTargetBehaviour& t, const Pose& pose) { t._pose = pose; }
};

inline void ImageTargetBehaviour::Awake() { ImageTracking::Get().Register(this); }
inline void ImageTargetBehaviour::OnDestroy() { ImageTracking::Get().Unregister(this); }

}  // namespace tracking
