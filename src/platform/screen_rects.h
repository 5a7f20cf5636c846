#pragma once
// Where controls are on the screen, for dumps, drawing and tests.
#include "platform/engine/game_object.h"
#include "platform/engine/geometry.h"

namespace ui {

// The object's rectangle in screen pixels from the top-left corner (x right, y down), from its
// rect transforms and their canvas's scale. An object without a rect transform fills its
// parent's rectangle; one outside any UI tree fills the screen. Run LayoutNow() first to include
// changes made since the last frame's layout pass.
engine::Rect ScreenRectOf(const engine::GameObject& object);

// Runs the layout pass over every UI tree of the loaded scenes.
void LayoutNow();

}  // namespace ui
