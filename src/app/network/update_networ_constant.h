#pragma once
// Lets a screen replace the server constants at run time; empty inputs keep the old values.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

namespace TesmarGroup::Network {

class UpdateNetworConstant : public engine::Component {
 public:
  engine::Handle<engine::InputField> baseUrl;
  engine::Handle<engine::InputField> clientID;
  engine::Handle<engine::InputField> clientSecret;

  void UpdateConstant();
};

}  // namespace TesmarGroup::Network
