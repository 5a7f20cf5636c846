/*
 * Walks the loaded scenes and the persistent one depth first and builds a JSON list of what is
 * visible. Collect cuts a branch at the first object that Shown rejects, so nothing below it is
 * looked at. DumpScreen puts the list into one record; ScreenShowsText builds the same record and
 * searches its texts, so both agree on what is visible.
 */
#include "hosts/companion/screen_dump.h"

#include "platform/engine.h"
#include "platform/engine/ui_controls.h"
#include "platform/screen_rects.h"
#include "platform/ui_views.h"
#include "runtime/core/world.h"

namespace companion {

namespace {

using nlohmann::json;

// A control counts as usable only if it and every CanvasGroup from its own object up to the root
// allow it; one disabled group above is enough to block it.
bool Interactable(const engine::GameObject* go, bool own) {
  if (!own) return false;
  for (const engine::GameObject* g = go; g; g = g->parent())
    if (auto* group = g->GetComponent<engine::CanvasGroup>(); group && !group->interactable) return false;
  return true;
}

// Without a name, takes the first direct child that has a Text; deeper ones are not searched. Null
// when there is none, so callers must test the result.
const engine::Text* Label(const engine::GameObject* go, const char* child = nullptr) {
  if (child) {
    const engine::GameObject* c = go->Find(child);
    return c ? c->GetComponent<engine::Text>() : nullptr;
  }
  for (auto& c : go->children())
    if (auto* t = c->GetComponent<engine::Text>()) return t;
  return nullptr;
}

// A label that belongs to the control of its parent.
bool PartOfParentControl(const engine::GameObject* go) {
  // Only the direct parent counts: a Text two levels below a button gets an entry of its own.
  const engine::GameObject* p = go->parent();
  return p && (p->GetComponent<engine::Button>() || p->GetComponent<engine::Toggle>() ||
               p->GetComponent<engine::InputField>());
}

void Collect(const engine::GameObject* go, json& out) {
  if (!Shown(go)) return;
  json entry;
  // The first matching component decides the type, so an object with both a Button and a Text is
  // listed as a Button.
  if (auto* b = go->GetComponent<engine::Button>()) {
    entry = {{"type", "Button"}, {"interactable", Interactable(go, b->interactable)}};
    if (auto* t = Label(go)) entry["text"] = t->text;
  } else if (auto* f = go->GetComponent<engine::InputField>()) {
    entry = {{"type", "InputField"}, {"interactable", Interactable(go, f->interactable)}};
    const engine::Text* hint = Label(go, "Placeholder");
    entry["text"] = f->text().empty() && hint ? hint->text : f->displayText();
  } else if (auto* t = go->GetComponent<engine::Toggle>()) {
    entry = {{"type", "Toggle"}, {"value", t->isOn()}, {"interactable", Interactable(go, t->interactable)}};
    if (auto* label = Label(go)) entry["text"] = label->text;
  } else if (auto* s = go->GetComponent<engine::Slider>()) {
    entry = {{"type", "Slider"}, {"value", s->value()}};
  } else if (auto* text = go->GetComponent<engine::Text>(); text && !PartOfParentControl(go)) {
    entry = {{"type", "Text"}, {"text", text->text}};
  }
  // An Image adds to the entry already made, such as the sprite of a button, and makes an entry of
  // its own only when nothing else did.
  if (auto* image = go->GetComponent<engine::Image>()) {
    if (entry.is_null()) entry = {{"type", "Image"}};
    if (image->sprite) entry["sprite"] = image->sprite->name;
    if (image->type == engine::Image::Type::Filled) entry["value"] = image->fillAmount;
  }
  if (!entry.is_null()) {
    entry["path"] = go->path();
    const engine::Rect r = ui::ScreenRectOf(*go);
    entry["rect"] = {r.x, r.y, r.width, r.height};
    out.push_back(std::move(entry));
  }
  for (auto& child : go->children()) Collect(child.get(), out);
}

std::vector<engine::Scene*> Scenes(engine::World& world) {
  std::vector<engine::Scene*> scenes = world.loadedScenes();
  engine::Scene* survivors = &world.dontDestroyScene();
  // The search keeps the controls of this scene from being listed twice when it is already among
  // the loaded ones.
  if (std::find(scenes.begin(), scenes.end(), survivors) == scenes.end()) scenes.push_back(survivors);
  return scenes;
}

}  // namespace

bool Shown(const engine::GameObject* go) {
  if (!go->activeInHierarchy()) return false;
  for (const engine::GameObject* g = go; g; g = g->parent())
    if (auto* c = g->GetComponent<ui::UIContainer>(); c && (c->isHiding() || c->isHidden())) return false;
  return true;
}

json DumpScreen(engine::World& world, int width, int height) {
  json controls = json::array();
  for (engine::Scene* scene : Scenes(world))
    for (auto& root : scene->rootObjects()) Collect(root.get(), controls);
  return {{"width", width}, {"height", height}, {"controls", std::move(controls)}};
}

bool ScreenShowsText(engine::World& world, const std::string& text) {
  // The size only fills the record's width and height, which are not read here, so zeros do.
  const json screen = DumpScreen(world, 0, 0);
  for (const json& control : screen.at("controls"))
    if (control.contains("text") && control.at("text").get<std::string>().find(text) != std::string::npos) return true;
  return false;
}

}  // namespace companion
