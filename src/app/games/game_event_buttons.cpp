/*
 * Sends UI game events by key, either from a button's own click or from a direct call.
 */
#include "app/games/game_event_buttons.h"

#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"
#include "platform/ui_views.h"

void ButtonGameEvent::Awake() {
  auto* button = GetComponent<engine::Button>();
  if (!button) return;
  engine::Handle<ButtonGameEvent> self(this);
  // EventKey is read at the click, so a key changed after Awake is the one sent.
  button->onClick.AddListener([self] {
    if (self) ui::GameEvents::Send(self->EventKey);
  });
}

namespace TesmarGroup::Utiles {

void SendGameEvent::SendEventKey() { ui::GameEvents::Send(EventKey); }
void SendGameEvent::SendEvent(const std::string& eventName) { ui::GameEvents::Send(eventName); }

}  // namespace TesmarGroup::Utiles
