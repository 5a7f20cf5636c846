#pragma once
// On an image target: smooths the pose the kit writes each frame, so the content does not
// jitter, and announces found and lost targets by their picture's name.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/process_state.h"
#include "platform/image_tracking.h"

namespace HarrowbyFamily::AR {

class ImageControllerExtension : public engine::Component {
 public:
  // Subscribers may come and go from any thread.
  static inline engine::Static<engine::Event<const std::string&>> OnFoundTarget;
  static inline engine::Static<engine::Event<const std::string&>> OnLostTarget;

  engine::UnityEvent<> onFound;
  engine::UnityEvent<> onLost;
  float smoothCooficient = 0.3f;  // weight of the new pose in each frame's smoothing

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

  void TargetFoundHandler();
  void TargetLostHandler();

 private:
  void Announce(const engine::Static<engine::Event<const std::string&>>& event, const char* what);

  engine::Vector3 _previousPosition;
  tracking::Quaternion _previousRotation;
  bool _skipOnFound = false;
  engine::Handle<tracking::ImageTargetBehaviour> _targetController;
  engine::Handle<engine::GameObject> _transform;
  int _foundSubscription = 0;
  int _lostSubscription = 0;
};

// Normalised linear interpolation along the shorter arc; t is clamped to 0..1.
tracking::Quaternion Nlerp(tracking::Quaternion from, tracking::Quaternion to, float t);

}  // namespace HarrowbyFamily::AR
