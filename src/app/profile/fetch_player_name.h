#pragma once
// The greeting with the name the player entered on this device (not the account's user name);
// without one, the UI is asked for it with the game event "EnterUsername".
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class FetchPlayerName : public engine::Component {
 public:
  static constexpr const char* Key = "Username";

  engine::Handle<engine::Text> text;
  engine::Handle<engine::InputField> inputField;

  // A name entered while the greeting stays enabled (its view shown again before it hid) shows too.
  static inline engine::Static<engine::Event<>> OnUsernameChanged;

  void OnEnable() override;
  void OnDisable() override { OnUsernameChanged.Unsubscribe(_subscription); }
  void GetName();
  // The name form's confirm button.
  void SetUsername();

 private:
  int _subscription = 0;
};
