/*
 * Renders the shown views and popups as text and collects the numbered controls in the same pass.
 * Capture uses one Lister for the whole screen, so the numbers run on from the views into the
 * popups and each printed number fits its place in the returned list. Within a view Describe walks
 * the hierarchy; for a popup only its own labels and buttons are printed. A Screen is a snapshot,
 * and its numbers hold for that text alone.
 */
#include "hosts/companion/terminal_ui.h"

#include <cmath>
#include <sstream>

#include "platform/engine.h"
#include "platform/ui_views.h"
#include "runtime/core/world.h"

namespace companion {

namespace {

using engine::GameObject;
using Kind = ScreenControl::Kind;

std::string Bar(float fill) {
  const int width = 30;
  // A fill of 0.25 gives 7.5, rounded to 8 marks and 22 dots. The clamp matters because a negative
  // count passed to std::string would turn into a huge size.
  const int done = std::clamp(static_cast<int>(std::lround(fill * width)), 0, width);
  return "[" + std::string(done, '#') + std::string(width - done, '.') + "] " +
         std::to_string(std::lround(fill * 100)) + "%";
}

// Tries the object's own Text, then the first direct child that is switched on and has a Text,
// then falls back on the object's name, so a button without any Text can still be told apart.
std::string ButtonText(const GameObject* go) {
  if (auto* t = go->GetComponent<engine::Text>()) return t->text;
  for (auto& child : go->children())
    if (auto* t = child->GetComponent<engine::Text>(); t && child->activeSelf()) return t->text;
  return go->name();
}

class Lister {
 public:
  // One line per control, in the order of the hierarchy; only what is active shows.
  void Describe(const GameObject* go, const std::string& indent) {
    if (!go->activeInHierarchy()) return;
    if (auto* b = go->GetComponent<engine::Button>()) {
      Control(indent, Kind::Button, go, false)
          << "[" << ButtonText(go) << "]" << (b->interactable ? "" : " (недоступна)");
      End(go);
      return;  // its label is part of the button
    }
    if (auto* t = go->GetComponent<engine::Toggle>()) {
      Control(indent, Kind::Toggle, go, false) << (t->isOn() ? "[x] " : "[ ] ") << ButtonText(go);
      End(go);
      return;
    }
    if (auto* f = go->GetComponent<engine::InputField>()) {
      GameObject* hint = go->Find("Placeholder");
      auto* hintText = hint ? hint->GetComponent<engine::Text>() : nullptr;
      // The secret flag stored here is what makes HistoryEntry drop the typed text.
      Control(indent, Kind::Field, go, f->isPassword())
          << (hintText ? hintText->text : go->name()) << ": «" << f->displayText() << "»";
      End(go);
      return;  // its placeholder is part of the field
    } else if (auto* img = go->GetComponent<engine::Image>(); img && img->type == engine::Image::Type::Filled) {
      // There is no return here or after a text: the walk goes on into the children of these
      // objects.
      _s << indent << Bar(img->fillAmount) << "\n";
    } else if (auto* t = go->GetComponent<engine::Text>(); t && !t->text.empty()) {
      _s << indent << t->text << "\n";
    }
    for (auto& child : go->children()) Describe(child.get(), indent);
  }

  void PopupButton(const GameObject* go) {
    Control("  ", Kind::Button, go, false) << "[" << ButtonText(go) << "]";
    End(go);
  }

  std::ostringstream& text() { return _s; }
  // Moves the controls out, so the Lister is used up after this call.
  Screen Take() { return {_s.str(), std::move(_controls)}; }

 private:
  // Adds the control first, so the list's size is already its number: the first one prints as
  // "1)". Callers stream the label and then call End, which closes the line.
  std::ostringstream& Control(const std::string& indent, Kind kind, const GameObject* go, bool secret) {
    _controls.push_back({kind, go->path(), secret});
    _s << indent << _controls.size() << ") ";
    return _s;
  }
  // The path after the label: what a script writes, and what Tab completes.
  void End(const GameObject* go) { _s << "   " << go->path() << "\n"; }

  std::ostringstream _s;
  ScreenControls _controls;
};

}  // namespace

Screen TerminalUi::Capture() {
  Lister list;
  auto* world = engine::World::Current();
  if (!world) return {};
  auto& s = list.text();
  for (engine::Scene* scene : world->loadedScenes())
    for (auto& root : scene->rootObjects())
      for (auto* view : root->GetComponentsInChildren<ui::UIView>(false)) {
        if (view->isHidden() || view->isHiding()) continue;
        s << "=== " << view->viewCategory << "/" << view->viewName << " ===\n";
        // Starts at the children, so components on the view's own object are not printed.
        for (auto& child : view->gameObject()->children()) list.Describe(child.get(), "  ");
      }
  for (ui::UIPopup* popup : ui::Popups::visible()) {
    if (popup->isHiding()) continue;
    s << "+++ окно " << popup->popupName << " +++\n";
    for (auto& label : popup->labels)
      if (label && !label->text.empty()) s << "  " << label->text << "\n";
    for (auto& button : popup->buttons)
      if (button) list.PopupButton(button->gameObject());
    if (popup->hideOnBackButton) s << "  (back закрывает)\n";
  }
  return list.Take();
}

// ParseLine does not know `show` and `help` and answers "unknown command" for them, and a number N
// has to go through ResolveNumbers first. A new script command needs an entry both in ParseLine
// and here.
std::string TerminalUi::Help() {
  return "Команды (N — номер кнопки или поля на экране):\n"
         "  press N | press PATH | type N TEXT... | type PATH TEXT... | back | popup hide | event NAME\n"
         "  offline | online | date YYYY-MM-DD | scan NAME | lose NAME | swipe DX DY\n"
         "  permission camera|microphone|storage grant|deny\n"
         "  tap PATH | down PATH | up PATH | hold PATH SECONDS | drag PATH DX DY [SECONDS]\n"
         "  touch FINGERS DX DY [SECONDS] | key NAME | screenshot FILE\n"
         "  wait SECONDS | until KIND NAME [SECONDS] | expect TEXT... | dump | show | help | quit\n"
         "  Tab дополняет команду или путь, ↑/↓ листают историю, Ctrl-D выходит\n";
}

}  // namespace companion
