/*
 * Keeps the greeting in step with the name in the player prefs. SetUsername stores the name and
 * raises a static event; the greetings subscribed to it then run GetName, which reads the name
 * back. The form and the greeting may therefore sit on different components.
 */
#include "app/profile/fetch_player_name.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/player_prefs.h"
#include "platform/ui_views.h"

void FetchPlayerName::OnEnable() {
  // A component without a text neither subscribes nor asks for a name.
  if (!text) return;
  _subscription = OnUsernameChanged.Subscribe(this, [this] { GetName(); });
  GetName();
}

void FetchPlayerName::GetName() {
  const std::string name = engine::PlayerPrefs::GetString(Key, "");
  if (name.empty()) {
    ui::GameEvents::Send("EnterUsername");
    return;
  }
  if (text) text->text = "ПРИВЕТ, " + name + "!";
}

void FetchPlayerName::SetUsername() {
  if (!inputField) return;
  // Stored before the event, because the listeners read the name from the prefs.
  engine::PlayerPrefs::SetString(Key, inputField->text());
  OnUsernameChanged->Invoke();
}

namespace {

const engine::ComponentType& kFetchPlayerName = engine::RegisterComponent<FetchPlayerName>("FetchPlayerName")
                                                    .Field("text", &FetchPlayerName::text)
                                                    .Field("inputField", &FetchPlayerName::inputField)
                                                    .Operation("GetName", &FetchPlayerName::GetName)
                                                    .Operation("SetUsername", &FetchPlayerName::SetUsername);

}  // namespace
