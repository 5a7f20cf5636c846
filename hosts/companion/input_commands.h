#pragma once
// The scenario commands that act as fingers and keys: tap, down, up, hold, drag, touch, swipe
// and key. DX DY are screen pixels with y down, like the rects of a dump; moves last 0.3 s
// unless the command gives SECONDS.
#include <string>

#include "hosts/companion/scenario.h"
#include "platform/engine/game_object.h"
#include "runtime/input/input_source.h"

namespace companion {

bool IsInputCommand(const std::string& verb);
// Whether the command's first argument is the path of the control it acts on.
bool NamesControl(const std::string& verb);

// Queues the command's gesture on `input`. `target` is the shown control the path names (null
// for swipe, touch and key); a finger must land on it or inside it. Returns an error text, or
// empty when the gesture was queued.
std::string PlayInputCommand(const Command& c, engine::GameObject* target, runtime::InputSource& input);

}  // namespace companion
