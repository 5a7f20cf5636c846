/*
 * Keeps the bottom menu in step with the views on screen. ViewMessageListener subscribes to view
 * messages while enabled and hands each one to OnViewMessage, where the controller records the
 * current section and the buttons switch their selected look. ChangeView works the other way: it
 * turns a requested section into a game event.
 */
#include "app/ui/bottom_menu.h"

#include <algorithm>

#include "platform/engine/debug.h"

void ViewMessageListener::OnEnable() {
  _subscription = ui::Views::Messages().Subscribe(this, [this](const ui::ViewMessage& m) { OnViewMessage(m); });
}

void ViewMessageListener::OnDisable() { ui::Views::Messages().Unsubscribe(_subscription); }

void BottomMenuController::OnViewMessage(const ui::ViewMessage& message) {
  // Narrower than the buttons' test, which also accepts kShow. A view name outside this list
  // leaves the current section as it was.
  if (message.kind != ui::kShown) return;
  if (message.name == "Main")
    _currentState = BottomButton::Main;
  else if (message.name == "TaleCollection")
    _currentState = BottomButton::Tale;
  else if (message.name == "ToysCollection")
    _currentState = BottomButton::Toys;
  else if (message.name == "Entertainment")
    _currentState = BottomButton::Entertainment;
  else if (message.name == "Missions")
    _currentState = BottomButton::Missions;
}

void BottomMenuController::ChangeView(BottomButton newView) {
  if (newView == _currentState) {
    engine::Debug::Log("Again view");
    return;
  }
  const char* event = nullptr;
  switch (newView) {
    case BottomButton::Main: event = "Menu_Main"; break;
    case BottomButton::Tale: event = "Menu_Tale"; break;
    case BottomButton::Toys: event = "Menu_Toy"; break;
    case BottomButton::Entertainment: event = "Menu_Game"; break;
    case BottomButton::Missions: event = "Menu_Mission"; break;
    // A value without an event leaves before Send, so no null name is sent and the current section
    // stays.
    default: return;
  }
  ui::GameEvents::Send(event);
  // Set at once, without waiting for the kShown message, so a second press in between counts as a
  // repeat and sends nothing.
  _currentState = newView;
}

bool ShowsOneOf(const std::vector<TesmarGroup::PrefabScenes::ViewListener>& listeners, const ui::ViewMessage& message) {
  // Category and name must both match, so a view of the same name in another category does not
  // count.
  return std::any_of(listeners.begin(), listeners.end(),
                     [&](const auto& l) { return l.ViewCategory == message.category && l.ViewName == message.name; });
}

namespace {
// Only a view being shown moves the selection: the hide messages of the view left behind would
// light its button again while the new view is already shown.
bool IsShowMessage(const ui::ViewMessage& message) { return message.kind == ui::kShow || message.kind == ui::kShown; }
}  // namespace

void BottomMenuButton::OnViewMessage(const ui::ViewMessage& message) {
  // A button without listeners would match no view and be unselected by each message, so it is
  // left alone.
  if (listeners.empty() || !IsShowMessage(message)) return;
  if (ShowsOneOf(listeners, message))
    OnSelectState.Invoke();
  else
    OnUnselectState.Invoke();
}

void BottomMenuImageButton::OnViewMessage(const ui::ViewMessage& message) {
  if (listeners.empty() || !IsShowMessage(message) || !image) return;
  // Any shown view outside the list puts the disabled sprite back, so no separate hide handling is
  // needed.
  image->sprite = ShowsOneOf(listeners, message) ? enableSprite : disableSprite;
}
