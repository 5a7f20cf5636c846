#pragma once
// Shows or hides a waiting popup from one on/off state shared by every instance.
#include "platform/engine/component.h"
#include "platform/engine/events.h"
#include "platform/engine/process_state.h"
#include "platform/ui_views.h"

class PopuLoaderHelper : public engine::Component {
 public:
  bool isPopup = false;
  engine::Handle<ui::UIPopup> popupLoader;

  static bool State() { return state; }
  static void SetState(bool value);
  // Subscribers are added and removed atomically.
  static engine::Event<bool>& UpdateState();

  void ShowLoaderPopup();
  void HideLoaderPopup();
  void ChangeState(bool newState);

  // Subscribes each time it is enabled; the subscriptions end when it is destroyed.
  void OnEnable() override;

 private:
  static inline engine::Static<bool> state{false};
};
