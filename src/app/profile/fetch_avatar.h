#pragma once
// The profile picture: the normal look of the avatar on show, following the choice live.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/ui_controls.h"

class FetchAvatar : public engine::Component {
 public:
  engine::Handle<engine::Image> imgAvatar;
  std::string avatars = "AvatarCollection";

  // One subscription per enable, ended when disabled or destroyed.
  void OnEnable() override;
  void OnDisable() override;
  void AvatarUpdate();

 private:
  int _subscription = 0;
};
