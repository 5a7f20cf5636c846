#pragma once
// What a person would see now: the visible controls of the loaded scenes and the popups, one entry
// each, for the scenario command `dump` (a `screen` record) and for `expect`.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace companion {

// Active, and not on a view or popup that is hiding or hidden: what a finger can reach.
bool Shown(const engine::GameObject* go);

// {"width", "height", "controls": [{"path", "type", "rect", "text"?, "value"?, "interactable"?,
// "sprite"?}]} in scene order; "rect" is [x, y, width, height] in screen pixels from the top-left
// corner, as the pointer commands count. A button's label, a field's placeholder and a toggle's
// label are part of their control, not entries of their own; a field shows its text, or its hint
// while empty. Rects are as the last layout left them: lay the screen out first.
nlohmann::json DumpScreen(engine::World& world, int width, int height);

// Whether a visible control's text contains `text`.
bool ScreenShowsText(engine::World& world, const std::string& text);

}  // namespace companion
