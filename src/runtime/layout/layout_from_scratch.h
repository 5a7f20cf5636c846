#pragma once
// The layout components' own calculations over a whole tree, as a pass that has never seen it
// runs them. The frame's pass must always leave what this leaves; checks compare the two.
#include "platform/engine/game_object.h"

namespace engine {

void LayoutFromScratch(GameObject& top);

}  // namespace engine
