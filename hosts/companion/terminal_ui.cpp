#include "hosts/companion/terminal_ui.h"

#include <cmath>
#include <iostream>
#include <sstream>

#include "platform/engine.h"
#include "platform/ui_views.h"
#include "runtime/core/world.h"

namespace companion {

namespace {

using engine::GameObject;

std::string Bar(float fill) {
  const int width = 30;
  const int done = std::clamp(static_cast<int>(std::lround(fill * width)), 0, width);
  return "[" + std::string(done, '#') + std::string(width - done, '.') + "] " +
         std::to_string(std::lround(fill * 100)) + "%";
}

std::string ButtonText(const GameObject* go) {
  if (auto* t = go->GetComponent<engine::Text>()) return t->text;
  for (auto& child : go->children())
    if (auto* t = child->GetComponent<engine::Text>(); t && child->activeSelf()) return t->text;
  return go->name();
}

// One line per control, in the order of the hierarchy; only what is active shows.
void Describe(const GameObject* go, std::ostringstream& s, const std::string& indent) {
  if (!go->activeInHierarchy()) return;
  const std::string path = go->path();
  if (auto* b = go->GetComponent<engine::Button>()) {
    s << indent << "[" << ButtonText(go) << "]" << (b->interactable ? "" : " (недоступна)") << "   press " << path
      << "\n";
    return;  // its label is part of the button
  }
  if (auto* t = go->GetComponent<engine::Toggle>()) {
    s << indent << (t->isOn() ? "[x] " : "[ ] ") << ButtonText(go) << "   press " << path << "\n";
    return;
  }
  if (auto* f = go->GetComponent<engine::InputField>()) {
    GameObject* hint = go->Find("Placeholder");
    auto* hintText = hint ? hint->GetComponent<engine::Text>() : nullptr;
    s << indent << (hintText ? hintText->text : go->name()) << ": «" << f->displayText() << "»   type " << path
      << " ТЕКСТ\n";
    return;  // its placeholder is part of the field
  } else if (auto* img = go->GetComponent<engine::Image>(); img && img->type == engine::Image::Type::Filled) {
    s << indent << Bar(img->fillAmount) << "\n";
  } else if (auto* t = go->GetComponent<engine::Text>(); t && !t->text.empty()) {
    s << indent << t->text << "\n";
  }
  for (auto& child : go->children()) Describe(child.get(), s, indent);
}

}  // namespace

std::string TerminalUi::Snapshot() {
  std::ostringstream s;
  auto* world = engine::World::Current();
  if (!world) return {};
  for (engine::Scene* scene : world->loadedScenes())
    for (auto& root : scene->rootObjects())
      for (auto* view : root->GetComponentsInChildren<ui::UIView>(false)) {
        if (view->isHidden() || view->isHiding()) continue;
        s << "=== " << view->viewCategory << "/" << view->viewName << " ===\n";
        for (auto& child : view->gameObject()->children()) Describe(child.get(), s, "  ");
      }
  for (ui::UIPopup* popup : ui::Popups::visible()) {
    if (popup->isHiding()) continue;
    s << "+++ окно " << popup->popupName << " +++\n";
    for (auto& label : popup->labels)
      if (label && !label->text.empty()) s << "  " << label->text << "\n";
    for (auto& button : popup->buttons)
      if (button)
        s << "  [" << ButtonText(button->gameObject()) << "]   press " << button->gameObject()->path() << "\n";
    if (popup->hideOnBackButton) s << "  (back закрывает)\n";
  }
  return s.str();
}

std::string TerminalUi::Help() {
  return "Команды:\n"
         "  press PATH | type PATH TEXT... | back | popup hide | event NAME\n"
         "  offline | online | scan NAME | lose NAME | swipe DX DY\n"
         "  wait SECONDS | until KIND NAME [SECONDS] | show | help | quit\n";
}

void TerminalUi::Render(bool force) {
  std::string now = Snapshot();
  if (!force && now == _last) return;
  _last = now;
  _out << "\n" << now << "> " << std::flush;
}

LineReader::LineReader() {
  // Standard input cannot be interrupted portably; the thread ends with the process and owns
  // its share of the state, so a reader destroyed first leaves it nothing dangling.
  std::thread([shared = _shared] {
    for (std::string line; std::getline(std::cin, line);) {
      std::lock_guard lock(shared->mutex);
      shared->lines.push_back(line);
    }
    std::lock_guard lock(shared->mutex);
    shared->closed = true;
  }).detach();
}

LineReader::~LineReader() = default;

std::deque<std::string> LineReader::Take() {
  std::lock_guard lock(_shared->mutex);
  return std::exchange(_shared->lines, {});
}

bool LineReader::closed() const {
  std::lock_guard lock(_shared->mutex);
  return _shared->closed;
}

}  // namespace companion
