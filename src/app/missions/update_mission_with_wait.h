#pragma once
// Runs the tale collection's progress once none of its targets is active any more (the AR
// content of a chapter has gone), so that "TaleScanning" advances after the scan is over.
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

class UpdateMissionWithWait : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> targets;
  // Bound to the tale collection's progress, which reports "TaleScanning".
  engine::UnityEvent<> checkTaleProgress;

  void CheckEnabled();
};
