#pragma once
// A status gate: fires OnAuthorize or OnNoAuthorize for the account status when enabled and on
// every status change (nothing for the other statuses).
#include "platform/engine/component.h"
#include "platform/engine/events.h"

class CheckAccountStatus : public engine::Component {
 public:
  engine::UnityEvent<> OnAuthorize;
  engine::UnityEvent<> OnNoAuthorize;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void Check();

 private:
  int _subscription = 0;
};
