#pragma once
// Turns the client about the up axis with a three-finger swipe: a swipe to the right turns it
// to the left. The subscription ends with this component; without a client nothing happens.
#include "TesmarGroup.StateMachine/service.h"
#include "platform/engine/input.h"

namespace TesmarGroup::StateMachine {

class RotateService : public ServiceWrapper {
 public:
  static constexpr float PowerOfRotate = -5.0f;

  void Start() override;
  void Rotate(const engine::Touch& t1, const engine::Touch& t2, const engine::Touch& t3);
};

}  // namespace TesmarGroup::StateMachine
