#pragma once
// The start-up router on the first view: sends the UI game event for the account status on
// every fixed step until the UI has shown one of the first real views ("Registrate",
// "Sunflower", "Onboarding"); a later sign-out starts the repetition again.
#include "platform/engine/component.h"
#include "platform/ui_views.h"

class Authorization : public engine::Component {
 public:
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  void CheckAuth();
  void CheckStatus();
  void OnMessage(const ui::ViewMessage& message);

  bool checking() const { return _checking; }

 private:
  void SubscribeStatus();

  bool _checking = true;
  int _statusSubscription = 0;
  int _messageSubscription = 0;
};
