/*
 * Smooths the pose of a tracked image frame by frame and passes on its found and lost events.
 * Awake looks up the target on the same object and subscribes both handlers, and OnDestroy removes
 * them. TargetFoundHandler sets _skipOnFound, which makes the next LateUpdate take the raw pose as
 * its starting point; later frames blend from the pose the frame before stored. Position is read
 * and written on the game object, rotation on the target.
 */
#include "app/collections/image_controller_extension.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

namespace HarrowbyFamily::AR {

tracking::Quaternion Nlerp(tracking::Quaternion from, tracking::Quaternion to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float dot = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
  // A quaternion and its negation are the same rotation, so a negative dot product flips the sign
  // of the target.
  const float sign = dot < 0 ? -1.0f : 1.0f;
  tracking::Quaternion q{from.x + (to.x * sign - from.x) * t, from.y + (to.y * sign - from.y) * t,
                         from.z + (to.z * sign - from.z) * t, from.w + (to.w * sign - from.w) * t};
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Unit inputs blend to a length of at least about 0.7 once the sign is matched, so this catches
  // degenerate input before the division.
  if (length <= 1e-6f) return to;
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

void ImageControllerExtension::Awake() {
  _transform = gameObject();
  _targetController = GetComponent<tracking::ImageTargetBehaviour>();
  tracking::ImageTargetBehaviour* target = _targetController.Get();
  if (!target) {
    engine::Debug::LogError("ImageControllerExtension on " + gameObject()->path() + " has no image target beside it");
    return;
  }
  _foundSubscription = target->OnTargetFound.Subscribe(this, [this] { TargetFoundHandler(); });
  _lostSubscription = target->OnTargetLost.Subscribe(this, [this] { TargetLostHandler(); });
}

void ImageControllerExtension::OnDestroy() {
  // The callbacks capture this, so they must not stay subscribed after destruction; a target
  // already gone needs no call.
  if (tracking::ImageTargetBehaviour* target = _targetController.Get()) {
    target->OnTargetFound.Unsubscribe(_foundSubscription);
    target->OnTargetLost.Unsubscribe(_lostSubscription);
  }
}

void ImageControllerExtension::Announce(const engine::Static<engine::Event<const std::string&>>& event,
                                        const char* what) {
  tracking::ImageTargetBehaviour* target = _targetController.Get();
  // Without a picture name or a subscriber there is nothing to announce.
  if (!target || target->imageName.empty() || event->subscriberCount() == 0) return;
  try {
    event->Invoke(target->imageName);
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("A ") + what + " target listener failed: " + e.what());
  }
}

void ImageControllerExtension::TargetFoundHandler() {
  onFound.Invoke();
  _skipOnFound = true;
  Announce(OnFoundTarget, "found");
}

void ImageControllerExtension::TargetLostHandler() {
  onLost.Invoke();
  Announce(OnLostTarget, "lost");
}

void ImageControllerExtension::LateUpdate() {
  engine::GameObject* object = _transform.Get();
  tracking::ImageTargetBehaviour* target = _targetController.Get();
  if (!object || !target) return;
  const engine::Vector3 current = object->position();
  if (_skipOnFound) {
    // Every found starts again from the tracked pose itself.
    _previousPosition = current;
    _previousRotation = target->rotation;
    _skipOnFound = false;
    return;
  }
  // A coefficient of 0 holds the first pose after a find; 1 follows the tracked pose without
  // smoothing.
  const float t = std::clamp(smoothCooficient, 0.0f, 1.0f);
  // With 0.3, a target that jumps from 0 to 10 and stays there is shown at 3, then at 5.1, as long
  // as the raw position is written again each frame.
  const engine::Vector3 position = _previousPosition + (current - _previousPosition) * t;
  const tracking::Quaternion rotation = Nlerp(_previousRotation, target->rotation, t);
  object->SetPosition(position);
  target->rotation = rotation;
  _previousPosition = position;
  _previousRotation = rotation;
}

namespace {

const engine::ComponentType& kImageControllerExtension =
    engine::RegisterComponent<ImageControllerExtension>("HarrowbyFamily.AR.ImageControllerExtension")
        .Field("onFound", &ImageControllerExtension::onFound)
        .Field("onLost", &ImageControllerExtension::onLost)
        .Field("smoothCooficient", &ImageControllerExtension::smoothCooficient)
        .Operation("TargetFoundHandler", &ImageControllerExtension::TargetFoundHandler)
        .Operation("TargetLostHandler", &ImageControllerExtension::TargetLostHandler);

}  // namespace

}  // namespace HarrowbyFamily::AR
