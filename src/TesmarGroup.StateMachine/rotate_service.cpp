/*
 * Listens for three-finger touches and turns the client by the horizontal movement of the first
 * finger.
 */
#include "TesmarGroup.StateMachine/rotate_service.h"

#include "TesmarGroup.StateMachine/touch_inspector.h"
#include "platform/engine/time.h"

namespace TesmarGroup::StateMachine {

void RotateService::Start() {
  TouchInspector::Instance()->OnThreeTouch.Subscribe(
      this, [this](const engine::Touch& t1, const engine::Touch& t2, const engine::Touch& t3) { Rotate(t1, t2, t3); });
}

void RotateService::Rotate(const engine::Touch& t1, const engine::Touch&, const engine::Touch&) {
  engine::GameObject* client = Client.Get();
  if (!client) return;
  // A movement of 20 in a frame of 0.02 seconds gives 20 * -5 * 0.02 = -2 degrees.
  const float angle = t1.deltaPosition.x * PowerOfRotate * static_cast<float>(engine::Time::deltaTime());
  // Only y is changed in the angles read back, so the client's tilt about the other axes is kept.
  engine::Vector3 euler = client->localEulerAngles();
  euler.y += angle;
  client->SetLocalEulerAngles(euler);
}

}  // namespace TesmarGroup::StateMachine
