#pragma once
// Delivery of one pointer's UI events for one frame, as the engine's input module does it.
#include "platform/engine/event_system.h"
#include "platform/engine/input.h"

namespace runtime {

void DeliverPointer(engine::PointerEventData& data, const engine::Touch& touch);

}  // namespace runtime
