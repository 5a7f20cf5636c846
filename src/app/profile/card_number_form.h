#pragma once
// The loyalty-card form: sends the typed number as the profile's card number; the profile that
// comes back refreshes the card field.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class CardNumberForm : public engine::Component {
 public:
  engine::Handle<engine::InputField> inputField;

  void Send();
  // {"cardNo": number} with the spaces and dashes a person types left out.
  static std::string Body(const std::string& typed);
};
