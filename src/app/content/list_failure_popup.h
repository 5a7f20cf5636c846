#pragma once
// Tells the user that a list could not be loaded: a design-time failure event of a list calls
// Show, which shows the named popup with the list's title and message.
#include <string>

#include "platform/engine/component.h"

class ListFailurePopup : public engine::Component {
 public:
  std::string popupName = "TextOkeyPopup";
  std::string title;
  std::string message;

  void Show();
};
