/*
 * Turns a parsed command into a key press or a gesture and queues it on the input source. Commands
 * that name a control aim at its centre, while swipe and touch start from the centre of the
 * screen. The arguments must be complete and numeric by then, as they are indexed and converted
 * directly and std::stof throws on other text.
 */
#include "hosts/companion/input_commands.h"

#include "platform/engine/event_system.h"
#include "platform/engine/input.h"
#include "platform/engine/rect_transform.h"
#include "platform/screen_rects.h"

namespace companion {

namespace {

constexpr double DefaultGestureSeconds = 0.3;
constexpr float FingerSpacing = 120;  // between the fingers of `touch`

// Screen pixels from the bottom-left corner, as the input facade counts them.
engine::Vector2 FromTopLeft(engine::Vector2 p) { return {p.x, static_cast<float>(engine::Screen::height()) - p.y}; }

engine::Vector2 ScreenCenter() { return {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f}; }

// Typed y runs down and the input's runs up: "0 100" becomes {0, -100}.
engine::Vector2 Delta(const std::string& dx, const std::string& dy) { return {std::stof(dx), -std::stof(dy)}; }

double SecondsOr(const Command& c, size_t index) {
  return c.args.size() > index ? std::stod(c.args[index]) : DefaultGestureSeconds;
}

// The centre of the target; when `mustHit`, the control found there must be it or inside it.
std::string PointAt(const engine::GameObject& target, bool mustHit, engine::Vector2& at) {
  ui::LayoutNow();
  at = FromTopLeft(ui::ScreenRectOf(target).center());
  if (!mustHit) return {};
  const auto hits = engine::EventSystem::RaycastAll(at);
  if (hits.empty()) return "nothing at the object's place takes pointer events";
  // Climbs from the front hit through its parents, so a label inside a button counts as the
  // button.
  for (const engine::GameObject* g = hits.front(); g; g = g->parent())
    if (g == &target) return {};
  return "the object is covered by " + hits.front()->path();
}

}  // namespace

bool IsInputCommand(const std::string& verb) {
  return NamesControl(verb) || verb == "touch" || verb == "swipe" || verb == "key";
}

bool NamesControl(const std::string& verb) {
  return verb == "tap" || verb == "down" || verb == "up" || verb == "hold" || verb == "drag";
}

std::string PlayInputCommand(const Command& c, engine::GameObject* target, runtime::InputSource& input) {
  if (c.verb == "key") {
    input.KeyPress(engine::KeyCodeFromName(c.args[0]));
    return {};
  }
  if (c.verb == "swipe") {
    input.Play({.fingers = {FromTopLeft(ScreenCenter())},
                .delta = Delta(c.args[0], c.args[1]),
                .seconds = DefaultGestureSeconds});
    return {};
  }
  if (c.verb == "touch") {
    const int fingers = std::stoi(c.args[0]);
    runtime::Gesture g{.fingers = {}, .delta = Delta(c.args[1], c.args[2]), .seconds = SecondsOr(c, 3)};
    // The fingers spread evenly about the centre: two stand at -60 and 60, three at -120, 0 and
    // 120.
    for (int i = 0; i < fingers; ++i)
      g.fingers.push_back(FromTopLeft(ScreenCenter() + engine::Vector2{(i - (fingers - 1) * 0.5f) * FingerSpacing, 0}));
    input.Play(std::move(g));
    return {};
  }
  if (!target) return "no object at this path";
  engine::Vector2 at;
  // A release needs no hit: the finger went down earlier, and something may cover the control by
  // now.
  if (std::string error = PointAt(*target, c.verb != "up", at); !error.empty()) return error;
  runtime::Gesture g{.fingers = {at}, .delta = {}};
  // down leaves the finger pressed and up sends just the release, so a press can span several
  // commands. A verb that matches none of these checks is played as a tap.
  if (c.verb == "down") g.release = false;
  if (c.verb == "up") g.press = false;
  if (c.verb == "hold") g.seconds = std::stod(c.args[1]);
  if (c.verb == "drag") {
    g.delta = Delta(c.args[1], c.args[2]);
    g.seconds = SecondsOr(c, 3);
  }
  input.Play(std::move(g));
  return {};
}

}  // namespace companion
