/*
 * Shows and hides the console canvas on input. Awake starts it hidden, Update polls touches and
 * the key, and Close hides it again; both of these go through Show, which picks view animation or
 * plain activation.
 */
#include "TesmarGroup.Console/console_menu.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/game_object.h"
#include "platform/ui_views.h"

namespace TesmarGroup::Console {

namespace {
// A console screen that is a view shows and hides as views do.
void Show(engine::GameObject& screen, bool show) {
  // The state checks keep a repeated request from restarting a show or hide under way, since
  // Update can ask again in the next frame while the fingers still move.
  if (auto* view = screen.GetComponent<ui::UIView>()) {
    if (show && !view->isVisible() && !view->isShowing()) view->Show();
    if (!show && !view->isHidden() && !view->isHiding()) view->Hide();
    return;
  }
  screen.SetActive(show);
}
}  // namespace

void ConsoleMenu::Awake() {
  if (canvas) canvas->SetActive(false);
}

void ConsoleMenu::Update() {
  if (!canvas) return;
  // Exactly five touches count; four or six fall through to the key. With five, one finger in
  // another phase than Moved ends this frame's check, the key included.
  if (engine::Input::touchCount() == 5) {
    for (int i = 0; i < 5; ++i)
      if (engine::Input::GetTouch(i).phase != engine::TouchPhase::Moved) return;
    Show(*canvas, true);
    return;
  }
  if (engine::Input::GetKeyDown(consoleKey)) Show(*canvas, true);
}

void ConsoleMenu::Close() {
  if (canvas) Show(*canvas, false);
}

}  // namespace TesmarGroup::Console

namespace {
using TesmarGroup::Console::ConsoleButtons;
using TesmarGroup::Console::ConsoleMenu;
const engine::ComponentType& kConsoleMenu = engine::RegisterComponent<ConsoleMenu>("TesmarGroup.Console.ConsoleMenu")
                                                .Field("canvas", &ConsoleMenu::canvas)
                                                .Field("consoleKey", &ConsoleMenu::consoleKey,
                                                       {{"RightControl", engine::KeyCode::RightControl},
                                                        {"LeftControl", engine::KeyCode::LeftControl},
                                                        {"F12", engine::KeyCode::F12}})
                                                .Operation("Close", &ConsoleMenu::Close);
const engine::ComponentType& kConsoleButtons =
    engine::RegisterComponent<ConsoleButtons>("TesmarGroup.Console.ConsoleButtons");
}  // namespace
