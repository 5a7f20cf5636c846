#pragma once
// A button that opens an address when clicked: the Android address when it is set, else `Url`.
// The in-app notifications set `Url` on their popups' first button.
#include <string>

#include "platform/engine/component.h"

class ButtonOpenUrl : public engine::Component {
 public:
  std::string AndroidUrl;
  std::string IosUrl;  // serves the iOS build
  std::string Url;

  void Awake() override;
  void OpenUrl();

 private:
  bool _listening = false;
};
