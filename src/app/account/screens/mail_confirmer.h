#pragma once
// The e-mail confirmation mark on the profile: an icon for confirmed or not, and a button that
// asks the server to send the confirmation letter while the address is unconfirmed.
#include "platform/engine/component.h"
#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class MailConfirmer : public engine::Component {
 public:
  engine::Handle<engine::Button> btn;
  engine::Handle<engine::Image> imageStatus;
  engine::SpritePtr nonConfirmedSVG;
  engine::SpritePtr confirmedSVG;

  void Start() override;
  void OnEnable() override;

  void CheckStatus();
  // Bound to the confirm-e-mail button.
  void SendConfirmedEmail();

 private:
  engine::Task<void> SendRoutine();
};
