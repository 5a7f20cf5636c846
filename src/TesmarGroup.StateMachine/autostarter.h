#pragma once
// Sets the first state when its scene starts: a different one on the very first start.
//
// "FirstStart" has several readers with different meanings. Here any stored value (even 0)
// means a later start, and this component writes 1 when the key is absent. The start-up's first
// start check reads 0 or absent as "first start not over" and 1 as over; the account reads it
// with default 1 and takes 1 as "onboarding still to show" (writing 0); the AR permission
// explanation takes non-zero as "first start over". Placing an Autostarter in the first scenes
// would write 1 before those readers run and change what they decide, so none is placed there.
#include "TesmarGroup.StateMachine/base_state.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace TesmarGroup::StateMachine {

class Autostarter : public engine::Component {
 public:
  static constexpr const char* PLAYER_PREFS_KEY = "FirstStart";

  engine::Handle<BaseState> startState;
  engine::Handle<BaseState> startStateOnFirstStart;  // may be absent

  void Start() override;
};

}  // namespace TesmarGroup::StateMachine
