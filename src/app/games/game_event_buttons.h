#pragma once
// Buttons that send a UI game event: on their own click, or when an event calls them.
#include <string>

#include "platform/engine/component.h"

class ButtonGameEvent : public engine::Component {
 public:
  std::string EventKey;
  void Awake() override;
};

namespace TesmarGroup::Utiles {

class SendGameEvent : public engine::Component {
 public:
  std::string EventKey;
  void SendEventKey();
  void SendEvent(const std::string& eventName);
};

}  // namespace TesmarGroup::Utiles
